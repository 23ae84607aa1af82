// Helpers shared by the tests: scratch folders, a settings folder for the stand-ins, a fake
// host service table that records what the library logs, free loopback ports, child processes.
#pragma once

#include <halvexa/host.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace hxtest {

// A fresh folder under the build tree, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

// Points HALVEXA_ETC at a fresh folder for the lifetime of the object.
class EtcDir : public TempDir {
public:
    EtcDir();
    ~EtcDir();

private:
    std::string m_old;
    bool m_hadOld = false;
};

std::string ReadFile(const std::string& path);

// A host service table whose slots record every call. filterResult is what the filter answers.
struct FakeHost {
    struct Registration {
        void* context;
        int kind;
        std::string name;
    };
    struct FilterCall {
        uint32_t code;
        int reserved;
        std::string file;
        int line;
    };
    struct Written {
        const char* format;  // the pointer the library passed
        std::string text;    // formatted here, by the host
    };

    HostServiceTable table{};
    int32_t filterResult = 0;
    uint32_t nextModuleId = 1;
    std::mutex lock;
    std::vector<Registration> registrations;
    std::vector<FilterCall> filtered;
    std::vector<Written> written;

    FakeHost();
    // Messages written whose text contains needle.
    size_t Count(const std::string& needle);
    void Clear();
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreePort();

// Runs a shell command and returns its standard output; *status gets the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

// Runs sql through the sqlite3 command on the database file path (a failing run fails the test);
// its output with "|" between values and no trailing line break.
std::string Sqlite(const std::string& path, const std::string& sql);

}  // namespace hxtest

namespace hxtest {
// Routes the library's log to a FakeHost for one test and detaches it afterwards, so that no
// channel keeps a pointer to a host that is gone.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    FakeHost host;
};
}  // namespace hxtest
