// File-system steps of the location-folder operations. Paths stay the system's own path texts
// (backslashes, drive letters, share names) and are mapped to host paths at each call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace locfs {

// base and name joined by a backslash, unless base is empty or already ends with a separator.
std::string Join(const std::string& base, const std::string& name);

// A Windows status code as an error code; its text is the system's text for that code.
std::error_code WinError(uint32_t code);

// Entry names of folder, sorted by name, as an NTFS listing comes. A folder that cannot be opened
// lists nothing; an error while reading it throws std::filesystem::filesystem_error. A name that
// holds a backslash cannot be part of a path text and is left out.
std::vector<std::string> List(const std::string& folder);

// true when path is a folder (links followed); a status error other than "not found" throws.
bool IsDirectory(const std::string& path);

// Status with links followed; host-path failures and status errors land in ec.
std::filesystem::file_status Status(const std::string& path, std::error_code& ec);

// true when anything exists under path (links followed); a status error counts as nothing.
bool Exists(const std::string& path);

// true when folder can be opened and holds no entry; any error gives false.
bool HasNoEntries(const std::string& folder);

// Renames from to to; fails, without touching either, when to exists.
std::error_code RenameNoReplace(const std::string& from, const std::string& to);

// Creates path with its missing parents; an existing folder is fine.
std::error_code CreateDirectories(const std::string& path);

// Copies one entry, one level deep, by its own kind (links not followed): a file's bytes, a
// folder as a new empty folder with the same attributes, a link as a link to the same target.
// Fails when something exists under to already, and for any other kind (code 50).
std::error_code CopyEntry(const std::string& from, const std::string& to);

// Removes path with everything in it; throws std::filesystem::filesystem_error on failure.
void RemoveAll(const std::string& path);

// path between double quotes, a double quote or ampersand inside it preceded by an ampersand.
std::string Quoted(const std::string& path);

// One line of debugger text.
void DebugText(const std::string& text);

}  // namespace locfs
