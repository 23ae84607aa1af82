// The recording document on disk: replaced whole, so that a failure half-way leaves the previous
// document; read only from a regular file of bounded size. Recording folders lie on shares that
// other machines write to, so a link put in the document's place is replaced, never written
// through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/storage/recording_doc.h"
#include "plat.h"
#include "plat_file.h"

namespace recdoc {

HxResult WriteDocument(const std::string& path, const std::string& text)
{
    std::string document = kBom;
    document += text;
    return Plat_ReplaceFileNoFollow(path.c_str(), document.data(), document.size(), 0666) == PLAT_ERROR_SUCCESS
               ? HX_OK
               : HX_E_FILE_NOTWRITABLE;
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
