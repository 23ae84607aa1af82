// location: renames location folders and exports them by date, on the folders given.
#include <halvexa/location.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "host.h"
#include "host_args.h"

namespace {

std::string g_form;
std::vector<std::string> g_rest;

std::string checkForm(const std::string& form)
{
    return form == "rename" || form == "export" ? "" : "not rename or export";
}

// YYYY-MM-DD in digits: a date-folder name, which compares as text in date order.
bool looksLikeDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

std::string checkForms()
{
    if (g_form == "rename") {
        if (g_rest.size() < 2)
            return g_rest.empty() ? "TARGET is required" : "OLD=NEW is required";
        std::set<std::string> olds;
        for (size_t i = 1; i < g_rest.size(); ++i) {
            const size_t eq = g_rest[i].find('=');
            if (eq == std::string::npos)
                return g_rest[i] + ": not OLD=NEW";
            // A second NEW for one OLD would be dropped without a word.
            if (!olds.insert(g_rest[i].substr(0, eq)).second)
                return g_rest[i] + ": OLD " + g_rest[i].substr(0, eq) + " given twice";
        }
        return "";
    }
    static const char* const kNames[] = {"SOURCE", "FROM", "TO", "DESTINATION", "LOC"};
    if (g_rest.size() < 5)
        return std::string(kNames[g_rest.size()]) + " is required";
    // A range that ends before it starts matches nothing. Other texts are the library's to judge.
    const std::string &from = g_rest[1], &to = g_rest[2];
    if (looksLikeDate(from) && looksLikeDate(to) && from > to)
        return "FROM " + from + " is after TO " + to;
    return "";
}

int report(HxResult rc, const std::list<std::string>& messages)
{
    for (const auto& m : messages)
        std::printf("message: %s\n", m.c_str());
    std::printf("result: %s\n", Host_Code(rc).c_str());
    return HX_FAILED(rc) ? 1 : 0;
}

int runRename()
{
    std::map<std::string, std::string> renameMap;
    for (size_t i = 1; i < g_rest.size(); ++i) {
        const size_t eq = g_rest[i].find('=');
        renameMap.emplace(g_rest[i].substr(0, eq), g_rest[i].substr(eq + 1));
    }
    std::list<std::string> messages;
    return report(RenameLocationFolder(g_rest[0], renameMap, messages), messages);
}

int runExport()
{
    std::list<std::string> locations(g_rest.begin() + 4, g_rest.end());
    std::list<std::string> messages;
    try {
        return report(ExportFiles(g_rest[0], locations, g_rest[1], g_rest[2], g_rest[3], messages), messages);
    } catch (const std::filesystem::filesystem_error& e) {
        // Nothing matched and the empty destination could not be removed.
        return Host_FailText(std::string("export: ") + e.what());
    }
}

void declareLocation(HostArgs& args)
{
    args.Operand("rename|export", &g_form, true, checkForm).Operands("TARGET", &g_rest, 0).Check(checkForms);
}

int runLocation(HostContext&) { return g_form == "rename" ? runRename() : runExport(); }

}  // namespace

HOST_COMMAND(location, "location", "rename location folders, or export them by date",
             "rename TARGET OLD=NEW...\nexport SOURCE FROM TO DESTINATION LOC...",
             "  rename TARGET OLD=NEW...\n"
             "      in every date folder of TARGET, move location folders to new locations:\n"
             "      Loc7-Lobby=Loc9 renames 7-Lobby to 9-Lobby (folders holding their date's .db file);\n"
             "      each OLD once\n"
             "  export SOURCE FROM TO DESTINATION LOC...\n"
             "      copy the folders of locations LOC (Loc7 ...) of the date folders FROM..TO\n"
             "      (YYYY-MM-DD, FROM not after TO) of SOURCE into DESTINATION, which must be empty or\n"
             "      missing\n"
             "  Prints each message and the result code with its text; exits 1 when the result is a\n"
             "  failure.\n",
             declareLocation, runLocation);
