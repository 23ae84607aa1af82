/* Location folders of a recording folder: renaming them after channels moved to other locations,
   and exporting them by date into a fresh folder.

   Layout: <root>\<date folder>\<location folder>\<date folder>.db, where a date folder is named
   like 2024-01-05 and a location folder is the location number, "-" and a camera part (7-Lobby).
   A location name is "Loc" followed by the location number (Loc7).

   Paths are the system's own path texts (backslashes, drive letters, share names); they become
   host paths only when a folder is touched. What went wrong goes to the caller's message list as
   texts; a file-system error that ends a walk goes to the debugger output instead. A folder that
   cannot be read is such an error, never an empty folder.

   A date folder or location folder that is a symbolic link is never followed: recording folders
   lie on shares that others write to. It is passed over with the message "path: <path> is a
   symbolic link, not followed", and the result is as if it were not there.

   None of these functions keeps state between calls; they run on the caller's thread. */
// HALVEXA_CXX_ONLY
#ifndef HALVEXA_LOCATION_H
#define HALVEXA_LOCATION_H

#include <halvexa/export.h>
#include <halvexa/result.h>

#include <list>
#include <map>
#include <string>

/* Export: 0, or one of these. */
#define HX_S_LOCATION_NOTHING_EXPORTED ((HxResult)0x006C0101) /* no location folder matched; destination removed */
#define HX_E_LOCATION_LIST        HX_CODE(HX_FACILITY_LOCATION, 0x0101) /* a location name is invalid or repeated */
#define HX_E_LOCATION_COPY        HX_CODE(HX_FACILITY_LOCATION, 0x0102) /* a folder creation or copy failed */
#define HX_E_LOCATION_SOURCE      HX_CODE(HX_FACILITY_LOCATION, 0x0103) /* source missing, not a folder, or empty */
#define HX_E_LOCATION_DESTINATION HX_CODE(HX_FACILITY_LOCATION, 0x0104) /* destination not empty or not creatable */
#define HX_E_LOCATION_DATE        HX_CODE(HX_FACILITY_LOCATION, 0x0105) /* from or to is not a date-folder name */
#define HX_E_LOCATION_LIST_EMPTY  HX_CODE(HX_FACILITY_LOCATION, 0x0106)
#define HX_E_LOCATION_WALK        HX_CODE(HX_FACILITY_LOCATION, 0x0107) /* a file-system error ended the walk */
/* Rename: 0, or one of these. */
#define HX_E_LOCATION_TARGET      HX_CODE(HX_FACILITY_LOCATION, 0x0201) /* target is not a folder */
#define HX_E_LOCATION_MAP         HX_CODE(HX_FACILITY_LOCATION, 0x0202) /* the rename map is invalid */
#define HX_E_LOCATION_MAP_EMPTY   HX_CODE(HX_FACILITY_LOCATION, 0x0203)
#define HX_E_LOCATION_RENAME      HX_CODE(HX_FACILITY_LOCATION, 0x0204) /* at least one folder kept its name */

/* Renames location folders in every date folder of target. renameMap: "Loc" + old location folder
   name (Loc7-Lobby) -> new location name (Loc9). A folder is renamed only when it holds its date's
   database file; it keeps its camera part (7-Lobby becomes 9-Lobby). Two passes through temporary
   names ("Loc9-Lobby") let locations swap. A new location name holding a path separator is refused
   (HX_E_LOCATION_MAP) before anything is renamed; a rename never replaces an existing entry.
   HX_E_LOCATION_RENAME also when a file-system error ended a pass (a folder could not be read). */
HALVEXA_API HxResult RenameLocationFolder(const std::string& target, const std::map<std::string, std::string>& renameMap,
                                          std::list<std::string>& messages);

/* Copies the location folders of the given locations (Loc7, ...) of the date folders from..to
   (inclusive, compared as text) of source into destination, which must be an empty folder or
   missing (it is then created). Each location folder holding its date's database file is copied
   one level deep into destination\<date>\<location folder>; subfolders arrive empty. Nothing in
   source is changed. When nothing matched, destination is removed and
   HX_S_LOCATION_NOTHING_EXPORTED returned; a failure of that removal throws
   std::filesystem::filesystem_error. */
HALVEXA_API HxResult ExportFiles(const std::string& source, const std::list<std::string>& locations,
                                 const std::string& from, const std::string& to, const std::string& destination,
                                 std::list<std::string>& messages);

/* The argument check of ExportFiles: 0 or HX_E_LOCATION_SOURCE..HX_E_LOCATION_LIST_EMPTY, with one
   message. Creates a missing destination with its parents. */
HALVEXA_API HxResult CheckExportArguments(const std::list<std::string>& locations, const std::string& from,
                                          const std::string& to, const std::string& sourcePath,
                                          const std::string& destinationPath, std::list<std::string>& messages);

/* Fills locationMap with location name -> location number (Loc7 -> 7); false, with one message, on
   a name that is not "Loc" + something or that comes twice. */
HALVEXA_API bool BuildLocationMap(const std::list<std::string>& locations, std::map<std::string, std::string>& locationMap,
                                  std::list<std::string>& messages);

/* "Loc" followed by text. */
HALVEXA_API std::string MakeLocationKey(const std::string& text);

/* true when path is an existing folder (links followed) without entries; any error gives false. */
HALVEXA_API bool IsEmptyDirectory(const std::string& path);

/* Location number and camera part joined by "-" (7, Lobby -> 7-Lobby). */
HALVEXA_API std::string JoinLocationFolderName(const std::string& locationNumber, const std::string& cameraPart);

#endif
