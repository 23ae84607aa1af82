// The recording document's text: fields, lines, the file beside the recordings, and the reader
// of what such a file holds. The station's side (channels, cameras, paths) is in
// recording_doc_station.h.
#ifndef HALVEXA_CORE_RECORDING_DOC_H
#define HALVEXA_CORE_RECORDING_DOC_H

#include <halvexa/result.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recdoc {

inline constexpr char kFileName[] = "\\Recording Doc.csv";
inline constexpr char kHeader[] = "Rec Dir,Cam Name,IP,MAC,Channel";
inline constexpr char kBom[] = "\xEF\xBB\xBF";
// A document lists the cameras of one station; anything far beyond that is refused unread.
inline constexpr size_t kMaxDocumentBytes = 16u << 20;
// Texts pass through a buffer of this many UTF-16 units, terminator included.
inline constexpr size_t kWideUnits = 129;

// One line of the document, in the order of its fields.
struct Row {
    std::string recDir;
    std::string camName;
    std::string ip;
    std::string mac;
    std::string channel;
};

// Number of UTF-16 units of a UTF-8 text; -1 when the text is not valid UTF-8.
long Utf16Units(std::string_view text);
// text when it converts into kWideUnits UTF-16 units with its terminator, else "".
std::string FitText(std::string_view text);
// text without its first count characters (UTF-8 characters, not bytes).
std::string DropChars(std::string_view text, size_t count);

// The document path of a folder, or "" when the folder does not fit.
std::string DocumentPath(std::string_view folder);

// The line of one channel with its CR LF; each field fitted and, where needed, quoted.
std::string FormatLine(const Row& row);
// The key by which a document row finds its camera: MAC, else IP, "@", Channel.
std::string CameraKey(std::string_view mac, std::string_view ip, std::string_view channel);

// Splits a line at commas, quotes honoured; keeps at most max fields in out and returns how many
// fields the line has.
size_t SplitLine(std::string_view line, std::vector<std::string>& out, size_t max);
// The rows of a document's bytes after its header line: 0, or HX_E_FAIL at the first line of
// fewer than five fields (the rows before it stay in rows).
HxResult ParseDocument(std::string_view bytes, std::vector<Row>& rows);

// Puts BOM and text into path (a system path) through a file beside it, renamed over the old one
// (or over a link in its place) only when complete: HX_OK or HX_E_FILE_NOTWRITABLE.
HxResult WriteDocument(const std::string& path, const std::string& text);
// Reads the document of folder: HX_OK or HX_E_FAIL (missing, not a regular file, too large,
// unreadable, or a short line).
HxResult ReadDocument(std::string_view folder, std::vector<Row>& rows);

}  // namespace recdoc

#endif
