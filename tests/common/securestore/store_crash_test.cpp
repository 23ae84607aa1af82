// A store changed by a process that is killed at random moments: a child changes accounts and
// nodes and saves, rekeys, imports identities and creates the store anew in a loop; the test
// kills it with SIGKILL, opens the store and checks that every secret of the last change the child
// saw succeed, or of the one under way, reads back. HALVEXA_STORE_CRASH_KILLS sets how many kills
// (300 unless set); HALVEXA_STORE_CRASH_SEED repeats a run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <halvexa/crypto.h>

#include "store_fixture.h"

extern char** environ;

using namespace sstest;

namespace {

constexpr int kProgressFd = 3;

// What the store should hold, and the identity file that opens it.
struct Model : Content {
    std::string identityPath;
};

enum Op { kSave, kRekey, kImport, kCreate, kOps };
const char* const kOpNames[kOps] = {"save", "rekey", "import", "create"};

struct Edit {
    enum { kAccount, kSetNode, kDeleteNode } kind;
    std::string name, user, secret;
};

// One change: a few edits in memory, then the call that writes them.
struct Step {
    std::vector<Edit> edits;
    Op op;
    std::string importPath;
    std::string first, firstSecret;  // the account of a create
};

std::string randomText(std::mt19937& rng, size_t min, size_t max)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out(min + rng() % (max - min + 1), ' ');
    for (char& c : out)
        c = kChars[rng() % (sizeof kChars - 1)];
    return out;
}

// Step k of a child's run; parent and child draw the same steps from the same seed.
Step MakeStep(uint32_t seed, uint32_t k, const std::string& folder)
{
    std::mt19937 rng(seed * 7919u + k);
    Step st;
    for (unsigned n = rng() % 4; n > 0; --n) {
        Edit e;
        e.kind = static_cast<decltype(e.kind)>(rng() % 3);
        e.name = e.kind == Edit::kAccount ? "acct" + std::to_string(rng() % 5) : "N_" + std::to_string(rng() % 8);
        e.user = randomText(rng, 1, 20);
        e.secret = randomText(rng, 1, 64);
        st.edits.push_back(e);
    }
    unsigned r = rng() % 20;
    st.op = r < 7 ? kSave : r < 14 ? kRekey : r < 18 ? kImport : kCreate;
    if (st.op == kImport)
        st.importPath = folder + "/import-" + std::to_string(seed) + "-" + std::to_string(k) + ".key";
    if (st.op == kCreate) {
        st.first = "first" + std::to_string(k % 3);
        st.firstSecret = randomText(rng, 1, 64);
    }
    return st;
}

void ApplyToModel(const Step& st, Model& m)
{
    for (const Edit& e : st.edits) {
        if (e.kind == Edit::kAccount)
            m.accounts[e.name] = e.secret;
        else if (e.kind == Edit::kSetNode)
            m.nodes[e.name] = {e.user, e.secret};
        else
            m.nodes.erase(e.name);
    }
    if (st.op == kImport)
        m.identityPath = st.importPath;
    if (st.op == kCreate) {
        m.accounts = {{st.first, st.firstSecret}};
        m.nodes.clear();
    }
}

// The step on the open store; m is the model before it.
HxResult ApplyToStore(const Step& st, Model m, SecrSavStore* s)
{
    for (const Edit& e : st.edits) {
        HxResult rc = 0;
        if (e.kind == Edit::kAccount) {
            SecrSavAccountDesc d = Account(e.name.c_str(), e.secret);
            rc = m.accounts.count(e.name)
                     ? SecrSav_DoOper(eSecrSavOper_ModifyAccount, s, e.name.c_str(), &d, kFull, SECRSAV_MODIFY_SECRET)
                     : SecrSav_DoOper(eSecrSavOper_AddAccount, s, &d, kFull);
        } else if (e.kind == Edit::kSetNode) {
            SecrSavNode n = Node(e.name.c_str(), e.user.c_str(), e.secret);
            rc = m.nodes.count(e.name) ? SecrSav_DoOper(eSecrSavOper_SetNode, s, &n)
                                       : SecrSav_DoOper(eSecrSavOper_AddNode, s, &n);
        } else if (m.nodes.count(e.name)) {
            rc = SecrSav_DoOper(eSecrSavOper_DeleteNode, s, e.name.c_str());
        }
        if (rc != 0)
            return rc;
        // Later edits of the same step see this one.
        Step one;
        one.edits = {e};
        one.op = kSave;
        ApplyToModel(one, m);
    }
    switch (st.op) {
    case kSave: return SecrSav_DoOper(eSecrSavOper_Save, s);
    case kRekey: return SecrSav_DoOper(eSecrSavOper_Rekey, s);
    case kImport: return SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, st.importPath.c_str());
    default: {
        SecrSavAccountDesc first = Account(st.first.c_str(), st.firstSecret);
        return SecrSav_DoOper(eSecrSavOper_Create, s, &first);
    }
    }
}

void Report(const std::string& line)
{
    std::string text = line + "\n";
    if (write(kProgressFd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(4);
}

// The child's half: started by the test below, never on its own.
TEST(StoreCrash, DISABLED_ChangeLoop)
{
    const char* folder = std::getenv("HX_CRASH_FOLDER");
    const char* identity = std::getenv("HX_CRASH_IDENTITY");
    const char* seedText = std::getenv("HX_CRASH_SEED");
    if (!folder || !identity || !seedText)
        GTEST_SKIP() << "started by StoreCrash.KilledChangesLeaveAReadableStore";
    uint32_t seed = static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10));
    SecrSavOpenParam p = OpenParam(identity, std::string(folder) + "/store.dat", 0);
    SecrSavStore* s = nullptr;
    HxResult rc = SecrSav_DoOper(eSecrSavOper_Open, &s, &p);
    if (rc != 0) {
        Report("open failed " + std::to_string(rc));
        _exit(3);
    }
    Model m;
    m.identityPath = identity;
    ReadContent(s, m);
    Report("r");
    for (uint32_t k = 0;; ++k) {
        Step st = MakeStep(seed, k, folder);
        if (st.op == kImport) {
            // An identity as a store makes one, from another machine say.
            uint8_t bytes[96];
            if (Crypto_DoOper(eCryptoOper_MakeNoise, bytes, 32u) != 0)
                _exit(5);
            FILE* f = std::fopen(st.importPath.c_str(), "wb");
            if (!f || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes || std::fclose(f) != 0)
                _exit(5);
        }
        Report("b " + std::to_string(k));
        rc = ApplyToStore(st, m, s);
        if (rc != 0) {
            Report("failed " + std::to_string(k) + " " + kOpNames[st.op] + " " + std::to_string(rc));
            _exit(3);
        }
        ApplyToModel(st, m);
        Report("d " + std::to_string(k));
    }
}

struct Child {
    pid_t pid = -1;
    int progress = -1;
};

Child Spawn(const std::string& folder, const std::string& identity, uint32_t seed)
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    exe[n] = '\0';
    // Both ends above the child's progress descriptor and closed on exec; the child gets its copy
    // of the writing end as that descriptor.
    int pair[2], fds[2];
    if (pipe2(pair, O_CLOEXEC) != 0)
        return {};
    fds[0] = fcntl(pair[0], F_DUPFD_CLOEXEC, 10);
    fds[1] = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    close(pair[0]);
    close(pair[1]);
    std::vector<std::string> env = {"HX_CRASH_FOLDER=" + folder, "HX_CRASH_IDENTITY=" + identity,
                                    "HX_CRASH_SEED=" + std::to_string(seed)};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HX_CRASH_", 9) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string log = folder + "/child.log";
    std::string args[] = {exe, "--gtest_filter=StoreCrash.DISABLED_ChangeLoop", "--gtest_also_run_disabled_tests"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kProgressFd);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Child c;
    // Through /proc/self/exe, which still names this program when a rebuild has replaced its file.
    if (posix_spawn(&c.pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.progress = fds[0];
    return c;
}

// Reads progress lines until one equals stop (empty: until the end).
std::vector<std::string> ReadLines(int fd, const std::string& stop, std::string& rest)
{
    std::vector<std::string> lines;
    char buf[4096];
    for (;;) {
        size_t cut;
        while ((cut = rest.find('\n')) != std::string::npos) {
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut + 1);
            if (!stop.empty() && lines.back() == stop)
                return lines;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return lines;
        rest.append(buf, static_cast<size_t>(n));
    }
}

uint32_t EnvNumber(const char* name, uint32_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : fallback;
}

}  // namespace

TEST(StoreCrash, KilledChangesLeaveAReadableStore)
{
    const uint32_t kills = EnvNumber("HALVEXA_STORE_CRASH_KILLS", 300);
    const uint32_t base = EnvNumber("HALVEXA_STORE_CRASH_SEED", std::random_device{}() % 1000000);
    hxtest::TempDir dir;
    const std::string store = dir.file("store.dat");
    Model current;
    current.identityPath = dir.file("identity.key");
    {
        SecrSavOpenParam p = OpenParam(current.identityPath, store, SECRSAV_MODE_CREATE);
        SecrSavStore* s = nullptr;
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        current.accounts = {{"admin", "admin-secret"}};
    }
    std::mt19937 rng(base);
    uint32_t unreadable = 0, lost = 0, before = 0, after = 0, steps = 0;
    uint32_t inside[kOps] = {}, finished[kOps] = {};
    // Kills fall within a few changes' time of the child's start of work, measured as it goes.
    double readyMs = 20, loopMs = 0;
    uint32_t loopSteps = 0;
    for (uint32_t cycle = 0; cycle < kills; ++cycle) {
        const uint32_t seed = base * 10007u + cycle;
        SCOPED_TRACE("seed " + std::to_string(base) + " cycle " + std::to_string(cycle));
        auto start = std::chrono::steady_clock::now();
        Child child = Spawn(dir.path(), current.identityPath, seed);
        ASSERT_GT(child.pid, 0);
        std::string rest;
        std::vector<std::string> lines;
        // Most kills land in the loop of changes; one in eight anywhere from the start on.
        bool early = rng() % 8 == 0;
        auto readyAt = start;
        if (early) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<uint32_t>(readyMs * 1000 + 1)));
        } else {
            lines = ReadLines(child.progress, "r", rest);
            readyAt = std::chrono::steady_clock::now();
            readyMs = 0.9 * readyMs + 0.1 * std::chrono::duration<double, std::milli>(readyAt - start).count();
            double stepMs = loopSteps ? loopMs / loopSteps : 10;
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<uint32_t>(stepMs * 4000 + 1)));
        }
        auto killedAt = std::chrono::steady_clock::now();
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        for (auto& l : ReadLines(child.progress, "", rest))
            lines.push_back(l);
        close(child.progress);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own: " << (lines.empty() ? "" : lines.back()) << "\n"
            << hxtest::ReadFile(dir.file("child.log"));

        // The last change the child saw succeed, and the one it had begun.
        int done = -1, begun = -1;
        bool ready = false;
        for (const auto& l : lines) {
            ready = ready || l == "r";
            if (l.rfind("d ", 0) == 0)
                done = std::atoi(l.c_str() + 2);
            if (l.rfind("b ", 0) == 0)
                begun = std::atoi(l.c_str() + 2);
        }
        if (!early) {
            loopMs += std::chrono::duration<double, std::milli>(killedAt - readyAt).count();
            loopSteps += static_cast<uint32_t>(done + 1);
        }
        Model confirmed = current;
        for (int k = 0; k <= done; ++k)
            ApplyToModel(MakeStep(seed, static_cast<uint32_t>(k), dir.path()), confirmed);
        steps += static_cast<uint32_t>(done + 1);
        Model underWay = confirmed;
        Op op = kSave;
        bool changing = begun == done + 1;
        if (changing) {
            Step st = MakeStep(seed, static_cast<uint32_t>(begun), dir.path());
            op = st.op;
            ++inside[op];
            ApplyToModel(st, underWay);
        }

        SecrSavOpenParam p = OpenParam(confirmed.identityPath, store, 0);
        SecrSavStore* s = nullptr;
        HxResult rc = SecrSav_DoOper(eSecrSavOper_Open, &s, &p);
        if (rc != 0) {
            ++unreadable;
            ADD_FAILURE() << "open failed " << std::hex << rc << (changing ? " inside " : " after ")
                          << (changing ? kOpNames[op] : "a confirmed change");
            break;
        }
        Model got;
        ASSERT_EQ(ReadContent(s, got), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        EXPECT_FALSE(std::filesystem::exists(store + ".identity.new"));
        // Where both hold the same content the confirmed identity path is taken: it opens the
        // store in either case.
        if (got.SameContent(confirmed)) {
            ++before;
            current = confirmed;
        } else if (changing && got.SameContent(underWay)) {
            ++after;
            ++finished[op];
            current = underWay;
        } else {
            ++lost;
            ADD_FAILURE() << "secrets lost" << (changing ? " inside " : " after ")
                          << (changing ? kOpNames[op] : "a confirmed change");
            break;
        }
    }
    std::printf("[ crash    ] %u kills (seed %u), %u changes confirmed; killed inside: save %u, rekey %u, import %u, "
                "create %u; found after the change: save %u, rekey %u, import %u, create %u; before %u, after %u; "
                "unreadable %u, lost %u\n",
                kills, base, steps, inside[kSave], inside[kRekey], inside[kImport], inside[kCreate], finished[kSave],
                finished[kRekey], finished[kImport], finished[kCreate], before, after, unreadable, lost);
    EXPECT_EQ(unreadable, 0u);
    EXPECT_EQ(lost, 0u);
}
