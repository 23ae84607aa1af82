#include "services/notify/smtp_watch.h"

#include "services/notify/smtp_payload.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace QNTR {

namespace {

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Close-on-exec, so that a program the host starts meanwhile does not keep the connection open.
curl_socket_t openSocket(void* clientp, curlsocktype, curl_sockaddr* address)
{
    auto* watch = static_cast<SmtpWatch*>(clientp);
    curl_socket_t fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        watch->sockets.push_back(fd);
    return fd;
}

int closeSocket(void* clientp, curl_socket_t fd)
{
    auto* watch = static_cast<SmtpWatch*>(clientp);
    watch->sockets.erase(std::remove(watch->sockets.begin(), watch->sockets.end(), fd), watch->sockets.end());
    return close(fd);
}

size_t readPayload(char* buffer, size_t size, size_t count, void* clientp)
{
    auto* watch = static_cast<SmtpWatch*>(clientp);
    size_t handed = SmtpPayload_Read(buffer, size, count, watch->payload);
    bool more = handed != 0 && handed != CURL_READFUNC_ABORT;
    if (more && !watch->uploading)
        watch->movedAtMs = nowMs();
    watch->uploading = more;
    return handed;
}

// libcurl calls it about once a second, and after every wait of its own.
int progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* watch = static_cast<SmtpWatch*>(clientp);
    if (!watch->uploading)
        return 0;
    int64_t now = nowMs();
    if (uploaded != watch->uploaded) {
        watch->uploaded = uploaded;
        watch->movedAtMs = now;
        return 0;
    }
    if (now - watch->movedAtMs < watch->stallMs)
        return 0;
    watch->stalled = true;
    return 1;  // aborts the transfer; its failure report drops the connection
}

// libcurl reports each failure as text right after it fills the error buffer, and before it
// says anything more on the connection.
int report(CURL*, curl_infotype type, char*, size_t, void* clientp)
{
    auto* watch = static_cast<SmtpWatch*>(clientp);
    if (type != CURLINFO_TEXT || watch->errors[0] == '\0' || watch->dropped)
        return 0;
    watch->dropped = true;
    for (curl_socket_t fd : watch->sockets)
        shutdown(fd, SHUT_RDWR);
    return 0;
}

}  // namespace

void SmtpWatch_Install(CURL* h, SmtpWatch* watch)
{
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, watch);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, watch);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readPayload);
    curl_easy_setopt(h, CURLOPT_READDATA, watch);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, watch);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, watch->errors);
    // The reports come only to a verbose handle; this callback takes them all, so nothing is
    // printed, and it reads no more than their kind.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &report);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, watch);
}

}  // namespace QNTR
