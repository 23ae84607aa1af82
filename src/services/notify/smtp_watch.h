// The SMTP transfer's watch over a server that goes quiet. libcurl bounds each wait for a reply
// itself, but once a wait has failed it still says QUIT and waits for the answer as long again,
// and its low-speed check notices an upload that stopped moving only seconds late. The watch
// cuts both short: it sees each failure as libcurl reports it and shuts the connection down at
// once, so that nothing more is said into the silence, and it gives an upload up once it has not
// moved for the stall time.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace QNTR {

struct SmtpWatch {
    std::deque<std::string>* payload = nullptr;  // what the read callback hands over
    int64_t stallMs = 0;
    char errors[CURL_ERROR_SIZE] = {};           // libcurl's error buffer: the first failure
    std::vector<curl_socket_t> sockets;          // every socket of the transfer still open
    bool dropped = false;                        // the sockets were shut down after a failure
    bool uploading = false;                      // from the first chunk to the end of the upload
    bool stalled = false;                        // the upload stood still for the stall time
    curl_off_t uploaded = 0;
    int64_t movedAtMs = 0;                       // when the upload last moved
};

// Puts the watch's callbacks (sockets, read, progress, failure reports) on the handle; the watch
// must outlive the handle's transfer.
void SmtpWatch_Install(CURL* handle, SmtpWatch* watch);

}  // namespace QNTR
