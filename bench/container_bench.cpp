// ContainerList_Sort beside std::list::sort over the same items at 1e3 to 1e6: pointers to
// 32-bit integers in random order, with many equal values, in one of eight orders in turn. Both
// sides sort a list built before the timing starts and free it after it stops. The repetitions of all runs are interleaved; the
// table gives the medians as own over peer, the time per item, and that time over its time at 1e3.
#include <halvexa/container.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

std::vector<long> Sizes()
{
    // The benchmark smoke of the test run stops at 1e4.
    if (benchratio::Smoke())
        return {1000, 10000};
    return {1000, 10000, 100000, 1000000};
}

constexpr size_t kOrders = 8;  // inputs taken in turn, so that no branch predictor learns one

// n values, a quarter as many distinct ones as items, and kOrders random orders of them.
const std::vector<std::vector<const int32_t*>>& Inputs(size_t n)
{
    static std::map<size_t, std::vector<int32_t>> values;
    static std::map<size_t, std::vector<std::vector<const int32_t*>>> inputs;
    auto& orders = inputs[n];
    if (!orders.empty())
        return orders;
    std::mt19937 rng(static_cast<unsigned>(n));
    std::vector<int32_t>& v = values[n];
    while (v.size() < n)
        v.push_back(static_cast<int32_t>(rng() % (n / 4 + 1)));
    for (size_t k = 0; k < kOrders; ++k) {
        std::vector<const int32_t*> order;
        for (const int32_t& x : v)
            order.push_back(&x);
        std::shuffle(order.begin(), order.end(), rng);
        orders.push_back(std::move(order));
    }
    return orders;
}

void OwnSort(benchmark::State& state)
{
    const auto& inputs = Inputs(static_cast<size_t>(state.range(0)));
    ContainerListCreateArgs args{sizeof args, CONTAINERLIST_KIND_LIST, ContainerList_CompareInt32};
    size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ContainerList* list = nullptr;
        ContainerList_Create(&list, &args);
        for (const int32_t* v : inputs[k++ % kOrders])
            ContainerList_Add(list, const_cast<int32_t*>(v));
        state.ResumeTiming();
        if (ContainerList_Sort(list) != HX_OK)
            state.SkipWithError("sort failed");
        state.PauseTiming();
        ContainerList_Destroy(&list);
        state.ResumeTiming();
    }
}

void PeerSort(benchmark::State& state)
{
    const auto& inputs = Inputs(static_cast<size_t>(state.range(0)));
    size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::list<const int32_t*> list(inputs[k].begin(), inputs[k].end());
        k = (k + 1) % kOrders;
        state.ResumeTiming();
        list.sort([](const int32_t* a, const int32_t* b) { return *a < *b; });
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
}

void Register(int repetitions)
{
    for (long n : Sizes()) {
        std::string size = std::to_string(n);
        benchmark::RegisterBenchmark(("sort/own/" + size).c_str(), OwnSort)
            ->Arg(n)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("sort/peer/" + size).c_str(), PeerSort)
            ->Arg(n)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchratio::KeepFreedMemory();
    benchratio::MedianReporter reporter;
    benchratio::RunInterleaved(argc, argv, reporter, Register);
    std::vector<std::string> columns;
    std::vector<double> items;
    benchratio::SizeColumns(Sizes(), columns, items);
    benchratio::PrintGrowthTable(reporter, "container: ContainerList_Sort beside std::list::sort, nanoseconds per item",
                                 {"sort"}, columns, items);
    benchmark::Shutdown();
    return 0;
}
