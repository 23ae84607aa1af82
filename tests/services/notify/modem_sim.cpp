// Starting and stopping the modem simulator.
#include "modem_sim.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace gsmtest {

ModemSim::ModemSim(const std::vector<std::string>& options) : m_log(m_dir.path() + "/commands.log")
{
    std::vector<std::string> args = {"/usr/bin/python3", HALVEXA_SOURCE_DIR "/tests/peers/gsm_modem.py", "--log", m_log};
    // The test's options come after the log path, as further arguments of the script.
    args.insert(args.end(), options.begin(), options.end());
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0) {
        // A test that dies before its destructor runs takes the simulator with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        // argv points into the strings of args, which must not change before execv.
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    // The parent has to drop its copy of the write end, or the loop below would wait forever for
    // the end of input if the simulator died early.
    close(out[1]);
    // The first line is the terminal's path.
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        m_device.push_back(c);
    close(out[0]);
    if (m_device.empty())
        throw std::runtime_error("modem simulator did not start");
}

ModemSim::~ModemSim()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Collects the ended child, so that it does not stay behind as a zombie.
        waitpid(m_pid, nullptr, 0);
    }
}

// Reads the log afresh on each call, so a later call also sees the commands that came in between.
std::vector<std::string> ModemSim::Commands() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace gsmtest
