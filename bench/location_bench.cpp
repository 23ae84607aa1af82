// RenameLocationFolder beside the same renames done by hand with rename(2), at 10, 100 and 1,000
// location folders in one date folder. Both sides move every folder twice, as the operation does
// (7-Cam -> Loc1007-Cam -> 1007-Cam), and move them back on the next call. The repetitions of all
// runs are interleaved; the table gives the medians as time per folder, own over peer, and each
// side's growth: its cost per folder at the largest size over its cost at the smallest.
#include <halvexa/location.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_ratio.h"

namespace {

namespace fs = std::filesystem;

const char* const kDate = "2024-01-05";

std::vector<long> Sizes()
{
    // The benchmark smoke of the test run stops at 100.
    if (benchratio::Smoke())
        return {10, 100};
    return {10, 100, 1000};
}

// One recording folder of n location folders, numbered 1..n or n+1..2n: each call moves them
// from one set of numbers to the other.
class Station {
public:
    explicit Station(long n) : n_(n)
    {
        char tmpl[] = "/tmp/halvexa-bench-location.XXXXXX";
        root_ = mkdtemp(tmpl);
        for (long i = 1; i <= n; ++i) {
            fs::path folder = fs::path(root_) / kDate / Folder(i);
            fs::create_directories(folder);
            std::ofstream(folder / (std::string(kDate) + ".db")) << i;
        }
        for (long i = 1; i <= n; ++i) {
            up_.emplace("Loc" + Folder(i), "Loc" + std::to_string(i + n));
            down_.emplace("Loc" + Folder(i + n), "Loc" + std::to_string(i));
        }
    }
    ~Station() { fs::remove_all(root_); }

    // The operation, in one direction or the other.
    bool Rename()
    {
        std::list<std::string> messages;
        HxResult rc = RenameLocationFolder(root_, high_ ? down_ : up_, messages);
        high_ = !high_;
        return rc == HX_OK;
    }

    // The same moves by hand: through the temporary name, then to the final one.
    bool RenameByHand()
    {
        const std::string date = root_ + "/" + kDate + "/";
        bool ok = true;
        for (long i = 1; i <= n_; ++i) {
            long from = high_ ? i + n_ : i, to = high_ ? i : i + n_;
            std::string temp = date + "Loc" + Folder(to);
            ok &= std::rename((date + Folder(from)).c_str(), temp.c_str()) == 0;
            ok &= std::rename(temp.c_str(), (date + Folder(to)).c_str()) == 0;
        }
        high_ = !high_;
        return ok;
    }

private:
    static std::string Folder(long number) { return std::to_string(number) + "-Cam"; }

    long n_;
    std::string root_;
    std::map<std::string, std::string> up_, down_;
    bool high_ = false;
};

// Each side keeps its own folder across the interleaved repetitions.
Station& TheStation(const char* side, long n)
{
    static std::map<std::string, std::unique_ptr<Station>> stations;
    auto& s = stations[std::string(side) + std::to_string(n)];
    if (!s)
        s = std::make_unique<Station>(n);
    return *s;
}

void Own(benchmark::State& state)
{
    Station& s = TheStation("own", state.range(0));
    for (auto _ : state)
        if (!s.Rename())
            state.SkipWithError("RenameLocationFolder failed");
}

void Peer(benchmark::State& state)
{
    Station& s = TheStation("peer", state.range(0));
    for (auto _ : state)
        if (!s.RenameByHand())
            state.SkipWithError("rename failed");
}

std::string Name(const char* side, long n) { return std::string("rename/") + side + "/" + std::to_string(n); }

void Register(int repetitions)
{
    for (long n : Sizes())
        for (auto [side, fn] : {std::pair{"own", Own}, std::pair{"peer", Peer}})
            benchmark::RegisterBenchmark(Name(side, n).c_str(), fn)
                ->Arg(n)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
}

// Per size: each side's microseconds per folder and own over peer; then each side's growth and
// own's growth over the peer's, against its goal.
void PrintTable(const benchratio::MedianReporter& r)
{
    auto perFolder = [&r](const char* side, long n) {
        auto it = r.times.find(Name(side, n));
        return it == r.times.end() ? 0.0 : it->second / static_cast<double>(n);
    };
    std::fprintf(stderr, "location: RenameLocationFolder beside rename(2) by hand, microseconds per folder\n");
    std::fprintf(stderr, "%10s %12s %12s %10s\n", "folders", "own", "peer", "own/peer");
    for (long n : Sizes()) {
        double own = perFolder("own", n), peer = perFolder("peer", n);
        std::fprintf(stderr, "%10ld %12.2f %12.2f %10.2f\n", n, own, peer, peer > 0 ? own / peer : 0.0);
    }
    const long small = Sizes().front(), large = Sizes().back();
    double own0 = perFolder("own", small), peer0 = perFolder("peer", small);
    if (own0 <= 0 || peer0 <= 0)
        return;
    double ownGrowth = perFolder("own", large) / own0, peerGrowth = perFolder("peer", large) / peer0;
    const double goal = 1.5;
    std::fprintf(stderr, "growth %ld -> %ld folders: own %.2f, peer %.2f, own/peer %.2f (goal at most %.2f: %s)\n",
                 small, large, ownGrowth, peerGrowth, ownGrowth / peerGrowth, goal,
                 ownGrowth / peerGrowth <= goal ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    benchratio::MedianReporter reporter;
    benchratio::RunInterleaved(argc, argv, reporter, Register, 9);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
