// Copying, moving and deleting files; file length.
#include <halvexa/fileutil.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/file/file_host.h"
#include "plat_file.h"

using hxfile::HostPath;

namespace {

constexpr size_t kCopyBlock = 32768;

HxResult copyStreams(FILE* in, FILE* out, char* buf)
{
    while (!std::feof(in)) {
        size_t n = std::fread(buf, 1, kCopyBlock, in);
        if (std::ferror(in))
            return HX_E_FAIL;
        if (n && std::fwrite(buf, 1, n, out) != n)
            return HX_E_FAIL;
    }
    return HX_OK;
}

// A name beside the source that nothing holds: the destination of a move without one.
std::string freshNameBeside(const char* source, unsigned attempt)
{
    static thread_local std::mt19937 gen{std::random_device{}()};
    const char* cut = std::strrchr(source, '\\');
    std::string folder = cut ? std::string(source, cut - source + 1) : std::string();
    char name[32];
    std::snprintf(name, sizeof name, "~hx%08x%02x.tmp", static_cast<unsigned>(gen()), attempt & 0xff);
    return folder + name;
}

}  // namespace

extern "C" {

HxResult FileUtil_CopyFile(const char* source, const char* destination)
{
    std::string from, to;
    if (!source || !destination || !HostPath(source, from) || !HostPath(destination, to))
        return HX_E_FAIL;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return HX_E_FAIL;
    // Opening the destination empties it: a folder as the source (which this runtime opens where
    // Windows' refuses) or a destination that is the source itself would lose its data.
    struct stat src, dst;
    if (fstat(fileno(in), &src) != 0 || S_ISDIR(src.st_mode) ||
        (stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)) {
        std::fclose(in);
        return HX_E_FAIL;
    }
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return HX_E_FAIL;
    }
    char* buf = static_cast<char*>(std::malloc(kCopyBlock));
    HxResult rc = buf ? copyStreams(in, out, buf) : HX_E_NOMEM;
    std::free(buf);
    std::fclose(in);
    if (std::fclose(out) != 0 && rc == HX_OK)
        rc = HX_E_FAIL;  // the last block failed on its way to the disk
    return rc;
}

HxResult FileUtil_MoveFile(const char* source, const char* destination)
{
    if (!source || FileUtil_Exists(source) != HX_OK)
        return HX_E_FILE_NOSOURCE;
    if (destination)
        return Plat_MoveFile(source, destination, PLAT_MOVEFILE_WRITE_THROUGH) == PLAT_ERROR_SUCCESS ? HX_OK : HX_E_FILE;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        uint32_t rc = Plat_MoveFile(source, freshNameBeside(source, attempt).c_str(), PLAT_MOVEFILE_WRITE_THROUGH);
        if (rc == PLAT_ERROR_SUCCESS)
            return HX_OK;
        if (rc != PLAT_ERROR_ALREADY_EXISTS)
            break;
    }
    return HX_E_FILE;
}

HxResult FileUtil_DeleteFile(const char* path)
{
    if (!path || !*path)
        return HX_E_INVALIDARG;
    std::string host;
    if (!HostPath(path, host) || unlink(host.c_str()) != 0)
        return HX_E_FAIL;
    return HX_OK;
}

HxResult FileUtil_SetFileLength(const char* path, uint32_t length)
{
    PlatFile* file = nullptr;
    if (!path || Plat_FileOpen(path, PLAT_GENERIC_WRITE, 0, PLAT_CREATE_ALWAYS, PLAT_FILE_ATTRIBUTE_NORMAL, &file) !=
                     PLAT_ERROR_SUCCESS)
        return HX_OK;
    if (Plat_FileSeek(file, length) == PLAT_ERROR_SUCCESS)
        Plat_FileSetEnd(file);
    Plat_FileClose(file);
    return HX_OK;
}

}  // extern "C"
