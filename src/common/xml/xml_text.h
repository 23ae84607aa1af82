// Text that an XML 1.0 document can carry.
#pragma once

#include <string_view>

#include "common/str/utf8_walk.h"

namespace hx_xml {

// Well-formed UTF-8 of the characters XML 1.0 allows: TAB, LF, CR, U+0020-U+D7FF,
// U+E000-U+FFFD and U+10000-U+10FFFF. Anything else written into a document makes it one that
// no parser reads back.
inline bool IsXmlText(std::string_view text)
{
    bool allowed = true;
    bool wellFormed = hx::utf8::ForEachChar(text, [&](long cp, size_t) {
        allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                  (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        return allowed;
    });
    return wellFormed && allowed;
}

}  // namespace hx_xml
