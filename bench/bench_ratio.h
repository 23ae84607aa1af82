// What the benchmarks share: reporters that keep each run's figure beside the usual console
// output, and the line that prints one ratio of our code to its peer.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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

}  // namespace benchratio
