// Pure helpers on date-folder and location-folder names.
#pragma once

#include <string>

// The name up to its first "-" (the whole name when it has none): the location number of 7-Lobby.
std::string LocName_Before(const std::string& name);
// The name after its first "-" (the camera part of 7-Lobby); empty when there is no "-".
std::string LocName_After(const std::string& name);
// true when the whole name has the form of a date folder. Only digit ranges are checked, so
// 2024-19-39 passes: folders are recognised by shape, as the recorder names them.
bool LocName_IsDateFolder(const std::string& name);
// true when text is longer than "Loc" and begins with it (case-sensitive).
bool LocName_IsLocationName(const std::string& text);
