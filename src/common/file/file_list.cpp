// Folder listings and deletion by name pattern.
#include <halvexa/fileutil.h>
#include <halvexa/str.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/file/file_host.h"
#include "plat_file.h"

namespace {

bool grow(FileNameList* list)
{
    int32_t capacity = list->capacity < 1 || !list->names ? 1 : list->capacity * 2;
    if (list->capacity > INT32_MAX / 2)
        return false;
    auto* names = static_cast<char(*)[FILEUTIL_NAME_SIZE]>(ZeroAlloc(static_cast<size_t>(capacity) * FILEUTIL_NAME_SIZE));
    if (!names)
        return false;
    if (list->names && list->count > 0)
        std::memcpy(names, list->names, static_cast<size_t>(list->count) * FILEUTIL_NAME_SIZE);
    std::free(list->names);
    list->names = names;
    list->capacity = capacity;
    return true;
}

bool append(FileNameList* list, const char* name)
{
    if ((!list->names || list->count >= list->capacity) && !grow(list))
        return false;
    Str_Copy(list->names[list->count++], name, FILEUTIL_NAME_SIZE);
    return true;
}

// Whether a listed name falls under "base.*" (extensionForm false) or "*.ext".
bool patternSelects(const char* name, const std::string& part, bool extensionForm)
{
    if (!extensionForm)
        return std::strncmp(name, part.c_str(), part.size()) == 0;
    const char* dot = std::strrchr(name, '.');
    return dot && std::strncmp(dot + 1, part.c_str(), part.size()) == 0;
}

}  // namespace

extern "C" {

HxResult FileUtil_ListFolder(const char* folder, FileNameList* list)
{
    if (!folder || !list || list->count < 0)
        return HX_E_INVALIDARG;
    std::string pattern(folder, strnlen(folder, 1024));
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    pattern += "*.*";
    PlatFind* find = nullptr;
    PlatFindEntry entry;
    if (Plat_FindFirst(pattern.c_str(), &find, &entry) != PLAT_ERROR_SUCCESS)
        return HX_OK;
    HxResult rc = HX_OK;
    for (;;) {
        bool dot = std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0;
        if (!dot && !append(list, entry.name)) {
            rc = HX_E_FAIL;
            break;
        }
        uint32_t step = Plat_FindNext(find, &entry);
        if (step != PLAT_ERROR_SUCCESS) {
            rc = step == PLAT_ERROR_NO_MORE_FILES ? HX_OK : HX_E_FAIL;
            break;
        }
    }
    Plat_FindClose(find);
    return rc;
}

HxResult FileUtil_DeleteByPattern(const char* pattern)
{
    if (!pattern)
        return HX_E_INVALIDARG;
    if (!*pattern)
        return HX_E_FAIL;
    const char* cut = std::strrchr(pattern, '\\');
    std::string folder = cut ? std::string(pattern, cut - pattern) : std::string(".");
    std::string name = cut ? cut + 1 : "";
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return HX_E_FAIL;
    bool extensionForm = dot > 0 && name[dot - 1] == '*';
    bool baseForm = dot + 1 < name.size() && name[dot + 1] == '*';
    // An empty base or extension would select every name: such a pattern deletes nothing.
    std::string part = extensionForm ? name.substr(dot + 1) : name.substr(0, dot);
    if (extensionForm == baseForm || part.empty())
        return HX_OK;
    FileNameList list{0, 10, static_cast<char(*)[FILEUTIL_NAME_SIZE]>(ZeroAlloc(10 * FILEUTIL_NAME_SIZE))};
    if (!list.names)
        return HX_OK;
    FileUtil_ListFolder(folder.c_str(), &list);
    for (int32_t i = list.count - 1; i >= 0; --i) {
        if (!patternSelects(list.names[i], part, extensionForm))
            continue;
        std::string host;
        if (hxfile::HostPath((folder + "\\" + list.names[i]).c_str(), host))
            unlink(host.c_str());
    }
    std::free(list.names);
    return HX_OK;
}

}  // extern "C"
