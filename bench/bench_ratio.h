// What the benchmarks share: reporters that keep each run's figure beside the usual console
// output, the line that prints one ratio of our code to its peer, and the table of such ratios
// over growing sizes.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

// Keeps each run's value of one rate counter ("items_per_second", "bytes_per_second").
class RateReporter : public benchmark::ConsoleReporter {
public:
    explicit RateReporter(const char* counter) : counter_(counter) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto it = run.counters.find(counter_);
            if (!run.error_occurred && it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;

private:
    std::string counter_;
};

// Keeps each run's adjusted real time.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Prints own's rate over peer's. With a goal above 0 says whether it is met; a goal of 0 marks
// the line as a reference only; a goal below 0 prints the bare ratio.
inline void PrintRatio(const RateReporter& r, const char* label, const char* own, const char* peer,
                       double goal = -1)
{
    auto a = r.rates.find(own), b = r.rates.find(peer);
    if (a == r.rates.end() || b == r.rates.end() || b->second <= 0) {
        std::printf("%-40s n/a\n", label);
        return;
    }
    double ratio = a->second / b->second;
    if (goal < 0)
        std::printf("%-40s %6.2f\n", label, ratio);
    else if (goal == 0)
        std::printf("%-40s %6.2f  (for reference)\n", label, ratio);
    else
        std::printf("%-40s %6.2f  (goal %.2f: %s)\n", label, ratio, goal, ratio >= goal ? "met" : "missed");
}

// Every repetition of a fill benchmark allocates and frees its whole structure. With its default
// thresholds glibc gives the freed memory back to the kernel after each, and the next fill pays a
// page fault per 4 KB: a cost of the loop, not of one fill, and one that falls on whichever side
// keeps more memory. Both sides run with the memory kept.
inline void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// The program's arguments with the repetitions of all benchmarks interleaved, so that the load
// of the machine falls on both sides alike.
inline std::vector<char*> Interleaved(int argc, char** argv)
{
    static std::string flag = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, &flag[0]);
    return args;
}

// The benchmark smoke of the test run keeps the benchmarks that measure growth to their smaller
// sizes and fewer repetitions.
inline bool Smoke()
{
    return std::getenv("HALVEXA_BENCH_SMOKE") != nullptr;
}

// Keeps the median real time of each benchmark run with repetitions, by registered name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.aggregate_name == "median" && !r.error_occurred)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Runs the benchmarks that reg registers, given the repetitions to ask for (3 in the smoke), with
// the repetitions of all of them interleaved; reporter keeps their medians.
template <typename Register>
void RunInterleaved(int argc, char** argv, MedianReporter& reporter, Register reg, int repetitions = 7)
{
    std::vector<char*> args = Interleaved(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    reg(Smoke() ? 3 : repetitions);
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// The growth table's columns for sizes given as item counts.
inline void SizeColumns(const std::vector<long>& sizes, std::vector<std::string>& columns, std::vector<double>& items)
{
    for (long n : sizes) {
        columns.push_back(std::to_string(n));
        items.push_back(static_cast<double>(n));
    }
}

// For each work (benchmarks named "<work>/own/<column>" and "<work>/peer/<column>"), prints own
// over peer at every column, each side's time per item (in the benchmarks' time unit, which the
// title names) and that time over its time in the first column: a cost that grows linearly keeps
// those rows near 1. Then the growth from the first column to the last, own's over peer's, which
// is to stay at most 1.5 (the peer grows too, from the caches and from n log n); with a ratio goal
// above 0, also whether own over peer stays within it at every column. On the error stream, which
// the benchmark smoke shows.
inline void PrintGrowthTable(const MedianReporter& r, const char* title, const std::vector<std::string>& works,
                             const std::vector<std::string>& columns, const std::vector<double>& items,
                             double ratioGoal = 0)
{
    constexpr double kGrowthGoal = 1.5;
    auto time = [&r](const std::string& name) {
        auto it = r.times.find(name);
        return it == r.times.end() ? 0.0 : it->second;
    };
    std::fprintf(stderr, "%s\n%-20s %-14s", title, "work", "");
    for (const auto& c : columns)
        std::fprintf(stderr, " %10s", c.c_str());
    std::fprintf(stderr, "\n");
    for (const auto& w : works) {
        std::vector<double> own, peer;
        for (const auto& c : columns) {
            own.push_back(time(w + "/own/" + c));
            peer.push_back(time(w + "/peer/" + c));
        }
        auto growth = [&items](const std::vector<double>& t, size_t i) {
            return t[i] > 0 && t[0] > 0 ? (t[i] / items[i]) / (t[0] / items[0]) : -1;
        };
        const char* rows[] = {"own / peer", "own per item", "peer per item", "own vs first", "peer vs first"};
        double worst = 0;
        for (int row = 0; row < 5; ++row) {
            std::fprintf(stderr, "%-20s %-14s", row == 0 ? w.c_str() : "", rows[row]);
            for (size_t i = 0; i < columns.size(); ++i) {
                double v = -1;
                if (row == 0 && own[i] > 0 && peer[i] > 0)
                    v = own[i] / peer[i];
                else if (row == 1 && own[i] > 0)
                    v = own[i] / items[i];
                else if (row == 2 && peer[i] > 0)
                    v = peer[i] / items[i];
                else if (row == 3)
                    v = growth(own, i);
                else if (row == 4)
                    v = growth(peer, i);
                if (row == 0 && v > worst)
                    worst = v;
                if (v < 0)
                    std::fprintf(stderr, " %10s", "n/a");
                else
                    std::fprintf(stderr, " %10.2f", v);
            }
            std::fprintf(stderr, "\n");
        }
        size_t last = columns.size() - 1;
        double ownGrowth = growth(own, last), peerGrowth = growth(peer, last);
        if (ownGrowth > 0 && peerGrowth > 0) {
            double g = ownGrowth / peerGrowth;
            std::fprintf(stderr, "%-20s growth %s over %s, own / peer: %.2f (goal at most %.2f: %s)\n", "",
                         columns[last].c_str(), columns[0].c_str(), g, kGrowthGoal, g <= kGrowthGoal ? "met" : "missed");
        }
        if (ratioGoal > 0 && worst > 0)
            std::fprintf(stderr, "%-20s own / peer at most %.2f: %.2f at worst (%s)\n", "", ratioGoal, worst,
                         worst <= ratioGoal ? "met" : "missed");
    }
}

}  // namespace benchratio
