/*
 * Gives tests scratch folders, a recorded log and child processes, and cleans up through
 * destructors. Log traffic runs from the library through the function table to three callbacks,
 * which turn the context pointer back into its FakeHost and append to its vectors. A mutex guards
 * those vectors because worker threads log while a test counts. Database helpers go through the
 * sqlite3 command line, so the sqlite3 program must be installed.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hxtest {

static std::string tmpRoot()
{
    const char* env = std::getenv("HALVEXA_TEST_TMP");
    std::string root = env && *env ? env : std::string(HALVEXA_BINARY_DIR) + "/testtmp";
    std::filesystem::create_directories(root);
    return root;
}

// mkdtemp replaces the X's in place, so it needs a writable, terminated copy of the template.
TempDir::TempDir()
{
    std::string tmpl = tmpRoot() + "/t.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const
{
    // Creates missing parent folders, so a name such as install/Server/RebootApp.exe works.
    std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

EtcDir::EtcDir()
{
    const char* old = std::getenv("HALVEXA_ETC");
    m_hadOld = old != nullptr;
    if (old)
        m_old = old;
    setenv("HALVEXA_ETC", path().c_str(), 1);
}

// Tells a variable that was unset from one that was empty. Objects that overlap must end in
// reverse order, or an older value comes back too early.
EtcDir::~EtcDir()
{
    if (m_hadOld)
        setenv("HALVEXA_ETC", m_old.c_str(), 1);
    else
        unsetenv("HALVEXA_ETC");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {
int fakeRegister(void* context, int kind, const char* name, uint32_t* moduleId)
{
    auto* host = static_cast<FakeHost*>(context);
    std::lock_guard<std::mutex> guard(host->lock);
    host->registrations.push_back({context, kind, name ? name : ""});
    *moduleId = host->nextModuleId++;
    return 0;
}

int32_t fakeFilter(void* context, uint32_t code, int reserved, const char* file, int line)
{
    auto* host = static_cast<FakeHost*>(context);
    std::lock_guard<std::mutex> guard(host->lock);
    host->filtered.push_back({code, reserved, file ? file : "", line});
    return host->filterResult;
}

void fakeWrite(void* context, const char* format, va_list args)
{
    auto* host = static_cast<FakeHost*>(context);
    char text[4096];
    // Text beyond 4095 characters is cut off, so Count cannot find a needle there.
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> guard(host->lock);
    host->written.push_back({format, text});
}
}  // namespace

FakeHost::FakeHost()
{
    table.loggerContext = this;
    table.RegisterLogModule = fakeRegister;
    table.IsLogEnabled = fakeFilter;
    table.WriteLog = fakeWrite;
}

size_t FakeHost::Count(const std::string& needle)
{
    std::lock_guard<std::mutex> guard(lock);
    size_t n = 0;
    for (const auto& w : written)
        if (w.text.find(needle) != std::string::npos)
            ++n;
    return n;
}

// Registrations stay, unlike messages and filter calls.
void FakeHost::Clear()
{
    std::lock_guard<std::mutex> guard(lock);
    filtered.clear();
    written.clear();
}

// Port 0 lets the system choose. The socket is closed before returning, so another process can
// take the port before the caller binds it.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("popen failed");
    char buf[4096];
    size_t n;
    // Reads to the end before pclose, so a child with much output does not block on a full pipe.
    // Error output is included only if the command redirects it.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string Sqlite(const std::string& path, const std::string& sql)
{
    std::string script = path + ".sql";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // sqlite3 reads it. The added semicolon lets callers leave theirs out.
    std::ofstream(script) << sql << ";\n";
    int status = -1;
    std::string out = RunCommand("sqlite3 -batch '" + path + "' < '" + script + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace hxtest

namespace hxtest {
// Static, because the library may still use this table after the LogCapture is gone.
static HostServiceTable s_detached{};

LogCapture::LogCapture() { Halvexa_LogInit(&host.table); }
LogCapture::~LogCapture() { Halvexa_LogInit(&s_detached); }
}  // namespace hxtest
