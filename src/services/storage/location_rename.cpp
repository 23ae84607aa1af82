// Renaming of location folders in every date folder, in two passes through temporary names so
// that locations can swap: 7-Lobby -> Loc9-Lobby -> 9-Lobby.
#include <halvexa/location.h>

#include <filesystem>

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

// The first entry of the date folder whose location number is that of key; "" when none.
std::string findLocationFolder(const std::string& dateFolder, const std::string& key)
{
    const std::string number = LocName_Before(key);
    for (const auto& name : locfs::List(dateFolder))
        if (LocName_Before(name) == number)
            return name;
    return {};
}

// Renames, in one date folder, the first location folder of each map entry; a failed rename sets
// result to -1 at once, so that it stands when a file-system error ends the pass later.
void renameInDateFolder(const std::string& dateFolder, const std::string& dbName, const NameMap& map,
                        std::list<std::string>& messages, HxResult& result)
{
    for (const auto& [key, value] : map) {
        std::string found = findLocationFolder(dateFolder, key);
        if (found.empty())
            continue;
        std::string oldPath = locfs::Join(dateFolder, found);
        if (!locfs::Exists(locfs::Join(oldPath, dbName)))
            continue;
        std::string newPath = locfs::Join(dateFolder, JoinLocationFolderName(value, LocName_After(found)));
        std::error_code ec = locfs::RenameNoReplace(oldPath, newPath);
        if (ec) {
            messages.push_back("path: " + oldPath + " rename to path: " + newPath + " failed: " + ec.message());
            result = HX_E_FAIL;
        }
    }
}

HxResult renamePass(const std::string& target, const NameMap& map, std::list<std::string>& messages)
{
    HxResult result = HX_OK;
    try {
        for (const auto& name : locfs::List(target)) {
            if (!LocName_IsDateFolder(name))
                continue;
            std::string dateFolder = locfs::Join(target, name);
            if (!locfs::IsDirectory(dateFolder))
                continue;
            renameInDateFolder(dateFolder, name + ".db", map, messages, result);
        }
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
    HxResult first = renamePass(target, plan.first, messages);
    HxResult second = renamePass(target, plan.second, messages);
    return first != HX_OK || second != HX_OK ? HX_E_LOCATION_RENAME : HX_OK;
}
