/* Recording document: "Recording Doc.csv" in each recording folder of a station tells which
   camera's recordings lie in which location folder.

   The file is UTF-8 with a byte-order mark and CR LF line ends. Line 1 is the header
   "Rec Dir,Cam Name,IP,MAC,Channel"; each further line describes one channel:
     Rec Dir   the channel's location number (LocName without "Loc"), "-", the camera's name
               without its two-character prefix (7-Lobby)
     Cam Name  the camera's name without its prefix (Lobby)
     IP, MAC   the camera's address and MAC
     Channel   the camera's channel number in decimal
   A field that is not valid UTF-8, needs more than 128 UTF-16 units or holds a CR or LF is written
   empty. A field holding a comma, or beginning with a quote, is written between quotes with its
   quotes doubled; every other field is written as it is.

   A camera is known by its key: the MAC when it is not empty, else the IP, then "@", then the
   channel number. Both functions take the station's database object (MainDB*) untyped. */
#ifndef HALVEXA_RECORDING_DOC_H
#define HALVEXA_RECORDING_DOC_H

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

/* Writes the document of the station into every recording path of the station; every path gets
   the same lines, one per channel whose camera is found. A document replaces the previous one
   only once it is complete. 0 after a complete run, and also when the station has no available
   channel (nothing is written); HX_S_NO_ROW when it has no recording path; a database failure
   as the database layer gave it. A path whose document cannot be written ends the run with
   HX_E_FILE_NOTWRITABLE: no later path is written. A path too long for the document's name is
   skipped. */
HALVEXA_API HxResult WriteDownRecCamMapping(void* db);

/* Reads the document of folder (no trailing backslash) and moves each location folder whose
   camera now belongs to another location (RenameLocationFolder). HX_E_FAIL (-1) when the document
   is missing, unreadable, too large or has a line of fewer than five fields; a database failure
   as the database layer gave it; else the result of the rename (HX_E_LOCATION_MAP_EMPTY when no
   row matched a channel). */
HALVEXA_API HxResult SyncRecordingDocument(void* db, const char* folder);

HALVEXA_END_C

#endif
