// The access test of the connected paths: each pass writes and deletes a small file in every
// online path and reports what failed; nothing is reconnected here.
#include <halvexa/nas_conn_manager.h>

#include <halvexa/str.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "plat.h"
#include "plat_errno.h"
#include "services/storage/nas_internal.h"

namespace QNTR {
namespace KP9020 {

static const char kTestFileName[] = "\\test_nas_connection.txt";

// The path must be valid UTF-8 text, as the wide-character open of the original needs it.
static bool isText(const std::string& path)
{
    HxWChar* wide = nullptr;
    size_t units = 0;
    if (path.empty())
        return false;
    HxResult rc = Str_ToWide(path.c_str(), path.size(), STR_CP_UTF8, &wide, &units);
    Str_Free(&wide);
    return rc == 0;
}

// Opens the test file for appending; the last error tells why when it cannot be opened. Other
// machines write to the share, so a link put in the test file's place is not followed (it would
// let them make the server create files wherever it may write): it counts as no access.
static int openTestFile(const std::string& file, std::string& host)
{
    uint32_t error = 0;
    host = Plat_HostPathString(file, &error);
    if (error)
        return -1;
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        errno == ELOOP ? Plat_FailCode(PLAT_ERROR_ACCESS_DENIED) : Plat_FailErrno(errno);
    return fd;
}

int32_t CNASConnManager::InnerTestOnlineNAS()
{
    CCriticalSectionLocker locker(m_onlineLock);
    void* item = nullptr;
    for (int32_t rc = ContainerList_GetAt(m_onlineList, 1, &item); rc == 0 && item;
         rc = ContainerList_Next(m_onlineList, &item)) {
        std::string path(static_cast<const char*>(item));
        if (!isText(path))
            continue;
        std::string host;
        int fd = openTestFile(path + kTestFileName, host);
        if (fd < 0) {
            NAS_LOG(HX_LOG_FAILURE, "Cannot access NAS %s, error %X", path.c_str(), Plat_GetLastError());
            continue;
        }
        close(fd);
        if (std::remove(host.c_str()) != 0) {
            Plat_FailErrno(errno);
            NAS_LOG(HX_LOG_FAILURE, "Cannot test file in NAS %s, error %X", path.c_str(), Plat_GetLastError());
        }
        NAS_LOG(HX_LOG_NOTICE, "NAS %s can be accessed", path.c_str());
    }
    m_onlineToken.pvContext = this;
    STATOKEN_TouchToken(&m_onlineToken);
    SCHEAGENT_AddTimerToken(m_onlineAgent, &m_onlineToken,
                            static_cast<int (*)(TNotifyContext*)>(&CNASConnManager::TestOnlineNAS), this,
                            nas::kOnlineTestMs);
    return 0;
}

}  // namespace KP9020
}  // namespace QNTR
