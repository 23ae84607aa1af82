// Export of location folders by date: the chosen locations' folders of a date range are copied,
// one level deep, from a recording folder into an empty or new folder with the same layout.
#include <halvexa/location.h>

#include <filesystem>

#include "services/storage/location_fs.h"
#include "services/storage/location_names.h"

namespace fs = std::filesystem;

using NameMap = std::map<std::string, std::string>;
using Messages = std::list<std::string>;

namespace {

// Checks the request, then walks the source by date folder, location folder and entry, copying
// what matches to the same relative place under the destination. ExportFiles ties the steps
// together: CheckExportArguments must pass before the walk, which relies on well-formed dates and
// on an empty or new destination. One ExportRun passes by reference through the nested calls; it
// borrows the caller's arguments and gathers messages, the failure count and whether a copy was
// tried. A failed copy is recorded and the run goes on, while a filesystem_error ends the walk.
struct ExportRun {
    const NameMap& locations;
    const std::string& from;
    const std::string& to;
    const std::string& destination;
    Messages& messages;
    uint32_t failures = 0;
    bool exported = false;
};

// Both ends are included: with from 2024-01-05 and to 2024-01-07, the folders of the 5th, 6th and
// 7th pass. Plain text comparison gives date order because all three strings have the same
// fixed-width year-month-day shape.
bool inRange(const ExportRun& run, const std::string& date)
{
    return !(date < run.from) && !(run.to < date);
}

// Copies every entry of one source location folder into its destination folder.
void exportLocationFolder(ExportRun& run, const std::string& sourceFolder, const std::string& destFolder)
{
    std::error_code ec = locfs::CreateDirectories(destFolder);
    // The loop below still runs after this failure, so each entry that cannot be copied then adds
    // its own message and count.
    if (ec) {
        run.messages.push_back("create_directories: " + locfs::Quoted(destFolder) + " failed: " + ec.message());
        ++run.failures;
    }
    for (const auto& name : locfs::List(sourceFolder)) {
        ec = locfs::CopyEntry(locfs::Join(sourceFolder, name), locfs::Join(destFolder, name));
        if (ec) {
            run.messages.push_back("copy file path: " + sourceFolder + " to path: " + destFolder +
                                   " failed: " + ec.message());
            ++run.failures;
        }
        // Set for failed copies too, so a run in which every copy failed ends as
        // HX_E_LOCATION_COPY and keeps its destination.
        run.exported = true;
    }
}

void exportDateFolder(ExportRun& run, const std::string& dateFolder, const std::string& date)
{
    const std::string dbName = date + ".db";
    for (const auto& name : locfs::List(dateFolder)) {
        // For 7-Lobby the part before the dash is 7 and the key is Loc7, the form in which the
        // caller lists locations.
        if (run.locations.find(MakeLocationKey(LocName_Before(name))) == run.locations.end())
            continue;
        std::string sourceFolder = locfs::Join(dateFolder, name);
        // FolderType comes first so that a link is reported and skipped before Exists could follow
        // it. A folder without its date's database, such as 2024-01-05.db, is passed over without
        // a message.
        if (locfs::FolderType(sourceFolder, run.messages) == fs::file_type::symlink ||
            !locfs::Exists(locfs::Join(sourceFolder, dbName)))
            continue;
        exportLocationFolder(run, sourceFolder, locfs::Join(locfs::Join(run.destination, date), name));
    }
}

void walk(ExportRun& run, const std::string& source)
{
    for (const auto& name : locfs::List(source)) {
        // The name tests need no disk access, so links outside the range are neither looked at nor
        // reported.
        if (!LocName_IsDateFolder(name) || !inRange(run, name))
            continue;
        std::string dateFolder = locfs::Join(source, name);
        if (locfs::FolderType(dateFolder, run.messages) != fs::file_type::directory)
            continue;
        exportDateFolder(run, dateFolder, name);
    }
}

}  // namespace

bool IsEmptyDirectory(const std::string& path)
{
    std::error_code ec;
    return locfs::Status(path, ec).type() == fs::file_type::directory && locfs::HasNoEntries(path);
}

bool BuildLocationMap(const Messages& locations, NameMap& locationMap, Messages& messages)
{
    for (const auto& name : locations) {
        if (!LocName_IsLocationName(name)) {
            messages.push_back("locName: " + name + " is invalid");
            return false;
        }
        // The check above ensures more than three characters, so the number is never empty: Loc7
        // gives 7.
        std::string number = name.substr(3);
        if (!locationMap.emplace(name, number).second) {
            messages.push_back("locName: " + number + " is existed");
            return false;
        }
    }
    return true;
}

HxResult CheckExportArguments(const Messages& locations, const std::string& from, const std::string& to,
                              const std::string& sourcePath, const std::string& destinationPath, Messages& messages)
{
    if (locations.empty()) {
        messages.push_back("location list is empty");
        return HX_E_LOCATION_LIST_EMPTY;
    }
    if (!LocName_IsDateFolder(from) || !LocName_IsDateFolder(to)) {
        messages.push_back("date format must be [1-2][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]");
        return HX_E_LOCATION_DATE;
    }
    std::error_code ec;
    if (locfs::Status(sourcePath, ec).type() != fs::file_type::directory || IsEmptyDirectory(sourcePath)) {
        messages.push_back("source path: " + sourcePath + " is invalid directory");
        return HX_E_LOCATION_SOURCE;
    }
    // A path that cannot be examined has type none and goes on to CreateDirectories, whose own
    // error is then reported.
    fs::file_type dest = locfs::Status(destinationPath, ec).type();
    if (dest != fs::file_type::not_found && dest != fs::file_type::none) {
        if (IsEmptyDirectory(destinationPath))
            return HX_OK;
        messages.push_back("destination path: " + destinationPath + " is non-empty");
        return HX_E_LOCATION_DESTINATION;
    }
    ec = locfs::CreateDirectories(destinationPath);
    if (ec) {
        messages.push_back("create destination path: " + destinationPath + " failed: " + ec.message());
        return HX_E_LOCATION_DESTINATION;
    }
    return HX_OK;
}

HxResult ExportFiles(const std::string& source, const Messages& locations, const std::string& from,
                     const std::string& to, const std::string& destination, Messages& messages)
{
    messages.clear();
    HxResult rc = CheckExportArguments(locations, from, to, source, destination, messages);
    if (rc != HX_OK)
        return rc;
    NameMap locationMap;
    if (!BuildLocationMap(locations, locationMap, messages))
        return HX_E_LOCATION_LIST;
    ExportRun run{locationMap, from, to, destination, messages};
    try {
        walk(run, source);
    } catch (const fs::filesystem_error& e) {
        // The copies made so far stay: removing them would lose the part of the export that worked.
        locfs::DebugText(std::string("ExportFiles failed, ") + e.what());
        return HX_E_LOCATION_WALK;
    }
    if (!run.exported) {
        // The argument check accepted only an empty or new folder; it is removed even when it
        // existed before the call. A range whose from is later than its to also ends here, since
        // it matches no date.
        locfs::RemoveAll(destination);
        return HX_S_LOCATION_NOTHING_EXPORTED;
    }
    return run.failures > 0 ? HX_E_LOCATION_COPY : HX_OK;
}
