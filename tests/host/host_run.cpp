/*
 * Builds the host's command line and reads a command's output through a pipe, gathering it in one
 * string that WaitFor searches and Finish completes.
 */
#include "host/host_run.h"

#include <sys/wait.h>

#include <stdexcept>

namespace hosttest {

std::string HostOn(const std::string& station, const std::string& args)
{
    return "env -u HALVEXA_ETC HALVEXA_STATION='" + station + "' " + HALVEXA_HOST_EXE + " " + args;
}

// The braces make the redirection cover the whole command, even several joined by semicolons.
Streamed::Streamed(const std::string& command) : m_pipe(popen(("{ " + command + "; } 2>&1").c_str(), "r"))
{
    if (!m_pipe)
        throw std::runtime_error("popen failed");
}

Streamed::~Streamed()
{
    if (m_pipe)
        pclose(m_pipe);
}

bool Streamed::WaitFor(const std::string& needle)
{
    char line[4096];
    for (;;) {
        // Searching the gathered text, not the line just read, also finds a needle split between
        // two reads.
        const size_t at = m_out.find(needle, m_looked);
        if (at != std::string::npos) {
            m_looked = at + needle.size();
            return true;
        }
        if (!m_pipe || !std::fgets(line, sizeof line, m_pipe))
            return false;
        m_out += line;
    }
}

int Streamed::Finish()
{
    char buf[4096];
    size_t n;
    while (m_pipe && (n = std::fread(buf, 1, sizeof buf, m_pipe)) > 0)
        m_out.append(buf, n);
    const int status = m_pipe ? pclose(m_pipe) : -1;
    // Keeps the destructor from closing the pipe twice.
    m_pipe = nullptr;
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace hosttest
