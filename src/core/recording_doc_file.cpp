// The recording document on disk: written beside the old one and renamed over it, so that a
// failure half-way leaves the previous document; read only from a regular file of bounded size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/recording_doc.h"
#include "plat.h"

namespace recdoc {

namespace {

bool WriteWhole(int fd, const char* data, size_t len)
{
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// The file that a save replaces: the one a link names, so that the link stays.
bool SaveTarget(const std::string& host, std::string& target, mode_t& mode)
{
    struct stat st;
    mode = 0666;
    target = host;
    if (stat(host.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    mode = st.st_mode & 07777;
    char resolved[PATH_MAX];
    if (!realpath(host.c_str(), resolved))
        return false;
    target = resolved;
    return true;
}

}  // namespace

HxResult WriteDocument(const std::string& path, const std::string& text)
{
    uint32_t error = 0;
    std::string host = Plat_HostPathString(path, &error);
    std::string target;
    mode_t mode;
    if (error != PLAT_ERROR_SUCCESS || !SaveTarget(host, target, mode))
        return HX_E_FILE_NOTWRITABLE;
    static std::atomic<unsigned> serial{0};
    std::string scratch = target + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp";
    int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return HX_E_FILE_NOTWRITABLE;
    if (mode != 0666)
        fchmod(fd, mode);  // the old document's rights, whatever the umask
    bool whole = WriteWhole(fd, kBom, sizeof kBom - 1) && WriteWhole(fd, text.data(), text.size()) && fsync(fd) == 0;
    whole = close(fd) == 0 && whole;
    if (!whole || rename(scratch.c_str(), target.c_str()) != 0) {
        unlink(scratch.c_str());
        return HX_E_FILE_NOTWRITABLE;
    }
    return HX_OK;
}

HxResult ReadDocument(std::string_view folder, std::vector<Row>& rows)
{
    std::string path = DocumentPath(folder);
    if (path.empty())
        return HX_E_FAIL;
    uint32_t error = 0;
    std::string host = Plat_HostPathString(path, &error);
    if (error != PLAT_ERROR_SUCCESS)
        return HX_E_FAIL;
    // Non-blocking, so that a pipe or device put in the document's place is refused, not waited on.
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return HX_E_FAIL;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxDocumentBytes) {
        close(fd);
        return HX_E_FAIL;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<size_t>(n) > kMaxDocumentBytes) {  // it may grow while read
            close(fd);
            return HX_E_FAIL;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ParseDocument(bytes, rows);
}

}  // namespace recdoc
