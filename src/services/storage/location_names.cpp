// Names of date folders and location folders.
#include "services/storage/location_names.h"

#include <halvexa/location.h>

#include <regex>

// Splits folder names at their first dash and builds prefixed keys and new folder names, so that
// 7-Lobby yields 7 and Lobby, and 7 becomes Loc7.
static const char kPrefix[] = "Loc";
// Three, because sizeof also counts the closing null character.
static const size_t kPrefixLen = sizeof kPrefix - 1;
static const char kSeparator = '-';

std::string LocName_Before(const std::string& name)
{
    return name.substr(0, name.find(kSeparator));
}

std::string LocName_After(const std::string& name)
{
    size_t at = name.find(kSeparator);
    return at == std::string::npos ? std::string() : name.substr(at + 1);
}

bool LocName_IsDateFolder(const std::string& name)
{
    // Static, so the pattern is compiled only on the first call; regex_match must cover the whole
    // name.
    static const std::regex pattern("[1-2][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]");
    return std::regex_match(name, pattern);
}

bool LocName_IsLocationName(const std::string& text)
{
    return text.size() > kPrefixLen && text.compare(0, kPrefixLen, kPrefix) == 0;
}

std::string MakeLocationKey(const std::string& text)
{
    return kPrefix + text;
}

std::string JoinLocationFolderName(const std::string& locationNumber, const std::string& cameraPart)
{
    return locationNumber + kSeparator + cameraPart;
}
