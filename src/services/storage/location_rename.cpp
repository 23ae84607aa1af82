// Renaming of location folders in every date folder, in two passes through temporary names so
// that locations can swap: 7-Lobby -> Loc9-Lobby -> 9-Lobby.
#include <halvexa/location.h>

#include <filesystem>
#include <set>
#include <vector>

#include "services/storage/location_fs.h"
#include "services/storage/location_names.h"

using NameMap = std::map<std::string, std::string>;

namespace {

struct RenamePlan {
    NameMap first;   // old folder name -> new location name (7-Lobby -> Loc9)
    NameMap second;  // new location name -> new location number (Loc9 -> 9)
};

// A new name becomes part of a folder name: a separator in it would move the folder elsewhere.
bool holdsSeparator(const std::string& name)
{
    return name.find_first_of("\\/") != std::string::npos;
}

bool buildPlan(const NameMap& renameMap, RenamePlan& plan, std::list<std::string>& messages)
{
    plan.first.clear();
    plan.second.clear();
    for (const auto& [key, value] : renameMap) {
        if (!LocName_IsLocationName(key)) {
            messages.push_back("invalid old location name: " + key);
            return false;
        }
        if (!LocName_IsLocationName(value) || holdsSeparator(value)) {
            messages.push_back("invalid new location name: " + value);
            return false;
        }
        plan.first.emplace(key.substr(3), value);
        if (!plan.second.emplace(value, value.substr(3)).second) {
            messages.push_back("new location name: " + value + " is existed");
            return false;
        }
    }
    return true;
}

// A date folder of the target, listed once for both passes. Its entries are kept by location
// number, each number's names in listing order, and every rename moves its name, so that the
// second pass finds what a new listing would show.
struct DateFolder {
    DateFolder(const std::string& target, const std::string& name)
        : path(locfs::Join(target, name)), dbName(name + ".db")
    {
    }
    std::string path;
    std::string dbName;  // 2024-01-05.db in 2024-01-05
    bool checked = false;  // folder is known: a real folder, not a link or a file
    bool folder = false;
    bool listed = false;  // byNumber holds its entries
    std::map<std::string, std::set<std::string>> byNumber;
};

struct RenameRun {
    const std::string& target;
    std::list<std::string>& messages;
    bool listed = false;  // dates holds the target's entries named like date folders
    std::vector<DateFolder> dates = {};
};

std::vector<DateFolder>& dateFolders(RenameRun& run)
{
    if (run.listed)
        return run.dates;
    for (const auto& name : locfs::List(run.target))
        if (LocName_IsDateFolder(name))
            run.dates.emplace_back(run.target, name);
    run.listed = true;
    return run.dates;
}

// A date folder that is a link is passed over, as is a file named like one.
bool isRealFolder(RenameRun& run, DateFolder& date)
{
    if (!date.checked) {
        date.folder = locfs::FolderType(date.path, run.messages) == std::filesystem::file_type::directory;
        date.checked = true;
    }
    return date.folder;
}

void listDateFolder(DateFolder& date)
{
    if (date.listed)
        return;
    for (const auto& name : locfs::List(date.path))
        date.byNumber[LocName_Before(name)].insert(name);
    date.listed = true;
}

// The first of names that is not a link; "" when none. A link is reported once and left out.
std::string firstEntry(RenameRun& run, const DateFolder& date, std::set<std::string>& names)
{
    while (!names.empty()) {
        std::string name = *names.begin();
        if (locfs::FolderType(locfs::Join(date.path, name), run.messages) != std::filesystem::file_type::symlink)
            return name;
        names.erase(names.begin());
    }
    return {};
}

void moved(DateFolder& date, const std::string& from, const std::string& to)
{
    auto group = date.byNumber.find(LocName_Before(from));
    group->second.erase(from);
    if (group->second.empty())
        date.byNumber.erase(group);
    date.byNumber[LocName_Before(to)].insert(to);
}

// Renames, in one date folder, the first location folder of each map entry; a failed rename sets
// result to -1 at once, so that it stands when a file-system error ends the pass later.
void renameInDateFolder(RenameRun& run, DateFolder& date, const NameMap& map, HxResult& result)
{
    listDateFolder(date);
    for (const auto& [key, value] : map) {
        auto group = date.byNumber.find(LocName_Before(key));
        if (group == date.byNumber.end())
            continue;
        std::string found = firstEntry(run, date, group->second);
        if (found.empty())
            continue;
        std::string oldPath = locfs::Join(date.path, found);
        if (!locfs::Exists(locfs::Join(oldPath, date.dbName)))
            continue;
        std::string newName = JoinLocationFolderName(value, LocName_After(found));
        std::string newPath = locfs::Join(date.path, newName);
        std::error_code ec = locfs::RenameNoReplace(oldPath, newPath);
        if (ec) {
            run.messages.push_back("path: " + oldPath + " rename to path: " + newPath + " failed: " + ec.message());
            result = HX_E_FAIL;
            continue;
        }
        moved(date, found, newName);
    }
}

HxResult renamePass(RenameRun& run, const NameMap& map)
{
    HxResult result = HX_OK;
    try {
        for (auto& date : dateFolders(run))
            if (isRealFolder(run, date))
                renameInDateFolder(run, date, map, result);
    } catch (const std::filesystem::filesystem_error& e) {
        // The rest of the target was not looked at, so folders may have kept their old names:
        // that is a failed pass, not a finished one.
        locfs::DebugText(std::string("RenameLocationFolder failed, ") + e.what());
        result = HX_E_FAIL;
    }
    return result;
}

}  // namespace

HxResult RenameLocationFolder(const std::string& target, const NameMap& renameMap, std::list<std::string>& messages)
{
    messages.clear();
    std::error_code ec;
    if (locfs::Status(target, ec).type() != std::filesystem::file_type::directory) {
        messages.push_back("invalid target path: " + target);
        return HX_E_LOCATION_TARGET;
    }
    if (renameMap.empty()) {
        messages.push_back("invalid target path: " + target);
        return HX_E_LOCATION_MAP_EMPTY;
    }
    RenamePlan plan;
    if (!buildPlan(renameMap, plan, messages))
        return HX_E_LOCATION_MAP;
    RenameRun run{target, messages};
    HxResult first = renamePass(run, plan.first);
    HxResult second = renamePass(run, plan.second);
    return first != HX_OK || second != HX_OK ? HX_E_LOCATION_RENAME : HX_OK;
}
