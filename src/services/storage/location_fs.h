// File-system steps of the location-folder operations. Paths stay the system's own path texts
// (backslashes, drive letters, share names) and are mapped to host paths at each call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <system_error>
#include <vector>

namespace locfs {

// base and name joined by a backslash, unless base is empty or already ends with a separator.
std::string Join(const std::string& base, const std::string& name);

// A Windows status code as an error code; its text is the system's text for that code.
std::error_code WinError(uint32_t code);

// Entry names of folder, sorted by name, as an NTFS listing comes. A folder that is gone lists
// nothing; one that cannot be read, and an error while reading it, throw
// std::filesystem::filesystem_error: a folder left unread must not pass for an empty one. A name
// that holds a backslash cannot be part of a path text and is left out.
std::vector<std::string> List(const std::string& folder);

// The kind of path itself, links not followed; not_found when nothing is there. Any other status
// error throws std::filesystem::filesystem_error.
std::filesystem::file_type OwnType(const std::string& path);

// OwnType of a date folder or location folder, which the operations never follow when it is a
// symbolic link: recording folders lie on shares that others write to, and a link there may lead
// anywhere. A link is reported in messages as passed over.
std::filesystem::file_type FolderType(const std::string& path, std::list<std::string>& messages);

// Status with links followed; host-path failures and status errors land in ec.
std::filesystem::file_status Status(const std::string& path, std::error_code& ec);

// true when anything exists under path (links followed); a status error counts as nothing,
// except a folder on the way that cannot be searched, which throws
// std::filesystem::filesystem_error: what it holds is not known.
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
