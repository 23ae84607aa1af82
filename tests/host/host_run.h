// The reference host on a station of the test's own: the command line that runs it, and a run
// whose output is read line by line as it comes, so that a test acts on what the host says.
#pragma once

#include <cstdio>
#include <string>

namespace hosttest {

// Runs the host on the default station in folder station (HALVEXA_ETC unset).
std::string HostOn(const std::string& station, const std::string& args);

// A shell command whose standard output and error are read as they come.
class Streamed {
public:
    explicit Streamed(const std::string& command);
    ~Streamed();
    Streamed(const Streamed&) = delete;
    Streamed& operator=(const Streamed&) = delete;

    // Reads until needle has come: true; false when the output ended first.
    bool WaitFor(const std::string& needle);
    // Reads the rest; the exit status (-1 when it did not exit).
    int Finish();
    const std::string& out() const { return m_out; }

private:
    FILE* m_pipe;
    std::string m_out;
    size_t m_looked = 0;  // where the search for the next needle starts
};

}  // namespace hosttest
