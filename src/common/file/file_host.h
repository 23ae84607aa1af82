// The host path of a path text, for the runtime library's calls.
#pragma once

#include <string>

#include "plat.h"

namespace hxfile {

// False when the path cannot be mapped (an unknown drive or share).
inline bool HostPath(const char* path, std::string& host)
{
    uint32_t error = 0;
    host = Plat_HostPathString(path, &error);
    return error == PLAT_ERROR_SUCCESS;
}

inline bool IsSharePath(const char* p)
{
    return p[0] == '\\' && p[1] == '\\';
}

// Copies text into out when it fits; otherwise leaves "" and returns false.
inline bool CopyOut(const std::string& text, char* out, size_t outSize)
{
    if (text.size() >= outSize) {
        out[0] = '\0';
        return false;
    }
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
}

}  // namespace hxfile
