// The modem simulator of tests/peers/gsm_modem.py, started on a pseudo-terminal of its own for
// one test and stopped with it.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace gsmtest {

class ModemSim {
public:
    explicit ModemSim(const std::vector<std::string>& options = {});
    ~ModemSim();
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // The terminal side, as a device name the port takes ("/dev/pts/N").
    const std::string& device() const { return m_device; }
    // Command lines received so far.
    std::vector<std::string> Commands() const;

private:
    hxtest::TempDir m_dir;
    std::string m_log;
    std::string m_device;
    int m_pid = -1;
};

}  // namespace gsmtest
