// Arbitrary bytes as a recording document. Besides surviving, every row read whose fields can be
// written as they are must write back to a line that reads as the same row.
#include <cstdlib>
#include <string>
#include <vector>

#include "services/storage/recording_doc.h"

namespace {

bool Writable(const std::string& field)
{
    return recdoc::FitText(field) == field && field.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<recdoc::Row> rows;
    recdoc::ParseDocument(std::string_view(reinterpret_cast<const char*>(data), size), rows);
    for (const auto& row : rows) {
        if (!Writable(row.recDir) || !Writable(row.camName) || !Writable(row.ip) || !Writable(row.mac) ||
            !Writable(row.channel))
            continue;
        std::string doc = std::string(recdoc::kHeader) + "\r\n" + recdoc::FormatLine(row);
        std::vector<recdoc::Row> again;
        if (recdoc::ParseDocument(doc, again) != HX_OK || again.size() != 1 || again[0].recDir != row.recDir ||
            again[0].camName != row.camName || again[0].ip != row.ip || again[0].mac != row.mac ||
            again[0].channel != row.channel)
            abort();
    }
    return 0;
}
