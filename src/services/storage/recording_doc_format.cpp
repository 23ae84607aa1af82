// Fields and lines of the recording document: what is written for a channel, and how a line read
// back splits into fields.
#include "common/str/utf8_walk.h"
#include "services/storage/recording_doc.h"

namespace recdoc {

namespace {

using hx::utf8::ForEachChar;

// A field that would split or open a quoted part on reading goes between quotes.
bool NeedsQuotes(std::string_view field)
{
    return field.find(',') != std::string_view::npos || (!field.empty() && field[0] == '"');
}

void AppendField(std::string& line, std::string_view text)
{
    std::string field = FitText(text);
    if (field.find_first_of("\r\n") != std::string::npos)
        field.clear();  // the reader takes the document line by line, quoted or not
    if (!NeedsQuotes(field)) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

long Utf16Units(std::string_view text)
{
    long units = 0;
    bool valid = ForEachChar(text, [&](long cp, size_t) {
        units += cp > 0xFFFF ? 2 : 1;
        return true;
    });
    return valid ? units : -1;
}

std::string FitText(std::string_view text)
{
    long units = Utf16Units(text);
    if (units < 0 || static_cast<size_t>(units) >= kWideUnits)
        return {};
    return std::string(text);
}

std::string DropChars(std::string_view text, size_t count)
{
    size_t seen = 0;
    size_t cut = text.size();
    bool valid = ForEachChar(text, [&](long, size_t offset) {
        if (seen++ < count)
            return true;
        cut = offset;
        return false;
    });
    if (!valid)  // the bytes as they are; the field is then written empty
        return count < text.size() ? std::string(text.substr(count)) : std::string();
    return std::string(text.substr(cut));
}

std::string DocumentPath(std::string_view folder)
{
    if (FitText(folder).size() != folder.size() || folder.empty())
        return {};
    return std::string(folder) + kFileName;
}

std::string FormatLine(const Row& row)
{
    std::string line;
    AppendField(line, row.recDir);
    line += ',';
    AppendField(line, row.camName);
    line += ',';
    AppendField(line, row.ip);
    line += ',';
    AppendField(line, row.mac);
    line += ',';
    AppendField(line, row.channel);
    line += "\r\n";
    return line;
}

std::string CameraKey(std::string_view mac, std::string_view ip, std::string_view channel)
{
    std::string key(mac.empty() ? ip : mac);
    key += '@';
    key += channel;
    return key;
}

size_t SplitLine(std::string_view line, std::vector<std::string>& out, size_t max)
{
    out.clear();
    std::string field;
    size_t count = 0;
    bool quoted = false;
    bool fieldStart = true;
    auto endField = [&] {
        if (count++ < max)
            out.push_back(std::move(field));
        field.clear();
        fieldStart = true;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                field += line[++i];
            else
                quoted = false;
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            break;
        } else {
            field += c;
            fieldStart = false;
        }
    }
    endField();
    return count;
}

HxResult ParseDocument(std::string_view bytes, std::vector<Row>& rows)
{
    size_t headerEnd = bytes.find('\n');
    if (headerEnd == std::string_view::npos)
        return HX_OK;
    std::vector<std::string> fields;
    size_t pos = headerEnd + 1;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (end < bytes.size() && !line.empty() && line.back() == '\r')  // CR LF read as a line end
            line.remove_suffix(1);
        pos = next;
        if (SplitLine(line, fields, 5) < 5)
            return HX_E_FAIL;
        rows.push_back(Row{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3]),
                           std::move(fields[4])});
    }
    return HX_OK;
}

}  // namespace recdoc
