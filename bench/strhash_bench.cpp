// StrHashTable beside std::unordered_map<std::string, void*> at 1e3 to 1e6 keys, in a table of
// 4096 buckets as the secure store makes them: insert, find and a walk by ascending index, for
// the store's node keys "C_1" ... "C_n" (which the fixed bucket hash crowds into few buckets) and
// for random keys. The repetitions of all runs are interleaved; the tables give the medians as
// time per operation, own over peer, and own's cost at each size over its cost at 1e3.
#include <halvexa/strhash.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_ratio.h"

namespace {

constexpr uint16_t kBuckets = 4096;

enum Shape { kNodeKeys, kRandomKeys };
const char* const kShapeName[] = {"C_n", "random"};

std::vector<long> Sizes()
{
    // The benchmark smoke of the test run stops at 1e4.
    if (benchratio::Smoke())
        return {1000, 10000};
    return {1000, 10000, 100000, 1000000};
}

const std::vector<std::string>& Keys(Shape shape)
{
    static std::map<Shape, std::vector<std::string>> cache;
    std::vector<std::string>& k = cache[shape];
    if (!k.empty())
        return k;
    size_t n = static_cast<size_t>(Sizes().back());
    if (shape == kNodeKeys) {
        for (size_t i = 1; i <= n; ++i)
            k.push_back("C_" + std::to_string(i));
        return k;
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
    std::mt19937 rng(14);
    std::unordered_set<std::string> seen;
    while (k.size() < n) {
        std::string s(8 + rng() % 17, ' ');
        for (char& c : s)
            c = alphabet[rng() % (sizeof alphabet - 1)];
        if (seen.insert(s).second)
            k.push_back(s);
    }
    return k;
}

// The first n keys in the order the finds ask for them: shuffled, the same for both sides.
const std::vector<const std::string*>& FindOrder(Shape shape, size_t n)
{
    static std::map<std::pair<Shape, size_t>, std::vector<const std::string*>> cache;
    auto& order = cache[{shape, n}];
    if (order.empty()) {
        const auto& keys = Keys(shape);
        for (size_t i = 0; i < n; ++i)
            order.push_back(&keys[i]);
        std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(n)));
    }
    return order;
}

StrHashTable* Fill(Shape shape, size_t n)
{
    StrHashTable* t = nullptr;
    StrHashTableParams p = {sizeof p, kBuckets};
    StrHashTable_Create(&t, &p);
    const auto& keys = Keys(shape);
    for (size_t i = 0; i < n; ++i)
        StrHashTable_Insert(t, keys[i].c_str(), reinterpret_cast<void*>(i + 1));
    return t;
}

std::unique_ptr<std::unordered_map<std::string, void*>> FillMap(Shape shape, size_t n)
{
    auto m = std::make_unique<std::unordered_map<std::string, void*>>();
    const auto& keys = Keys(shape);
    for (size_t i = 0; i < n; ++i)
        m->emplace(keys[i], reinterpret_cast<void*>(i + 1));
    return m;
}

// Filled tables for the finds and walks, made once per run.
StrHashTable* Filled(Shape shape, size_t n)
{
    static std::map<std::pair<Shape, size_t>, StrHashTable*> cache;
    StrHashTable*& t = cache[{shape, n}];
    if (!t)
        t = Fill(shape, n);
    return t;
}

std::unordered_map<std::string, void*>& FilledMap(Shape shape, size_t n)
{
    static std::map<std::pair<Shape, size_t>, std::unique_ptr<std::unordered_map<std::string, void*>>> cache;
    auto& m = cache[{shape, n}];
    if (!m)
        m = FillMap(shape, n);
    return *m;
}

void OwnInsert(benchmark::State& state, Shape shape)
{
    size_t n = static_cast<size_t>(state.range(0));
    Keys(shape);
    for (auto _ : state) {
        StrHashTable* t = Fill(shape, n);
        state.PauseTiming();
        StrHashTable_Destroy(&t);
        state.ResumeTiming();
    }
}

void PeerInsert(benchmark::State& state, Shape shape)
{
    size_t n = static_cast<size_t>(state.range(0));
    Keys(shape);
    for (auto _ : state) {
        auto m = FillMap(shape, n);
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}

void OwnFind(benchmark::State& state, Shape shape)
{
    size_t n = static_cast<size_t>(state.range(0));
    StrHashTable* t = Filled(shape, n);
    const auto& order = FindOrder(shape, n);
    for (auto _ : state) {
        for (const std::string* k : order) {
            void* v = nullptr;
            StrHashTable_Find(t, k->c_str(), &v);
            benchmark::DoNotOptimize(v);
        }
    }
}

void PeerFind(benchmark::State& state, Shape shape)
{
    size_t n = static_cast<size_t>(state.range(0));
    auto& m = FilledMap(shape, n);
    const auto& order = FindOrder(shape, n);
    for (auto _ : state) {
        for (const std::string* k : order) {
            auto it = m.find(*k);
            benchmark::DoNotOptimize(it);
        }
    }
}

void OwnWalk(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    StrHashTable* t = Filled(kNodeKeys, n);
    for (auto _ : state) {
        for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
            void* v = nullptr;
            StrHashTable_GetAt(t, i, &v);
            benchmark::DoNotOptimize(v);
        }
    }
}

void PeerWalk(benchmark::State& state)
{
    size_t n = static_cast<size_t>(state.range(0));
    auto& m = FilledMap(kNodeKeys, n);
    for (auto _ : state) {
        for (auto& kv : m)
            benchmark::DoNotOptimize(kv.second);
    }
}

std::string Name(const char* work, const char* side, long n)
{
    return std::string(work) + "/" + side + "/" + std::to_string(n);
}

void Register(int repetitions)
{
    for (long n : Sizes()) {
        auto add = [&](const std::string& work, const char* side, auto fn, auto... shape) {
            benchmark::RegisterBenchmark(Name(work.c_str(), side, n).c_str(), fn, shape...)
                ->Arg(n)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
        };
        for (Shape s : {kNodeKeys, kRandomKeys}) {
            std::string insert = std::string("insert ") + kShapeName[s], find = std::string("find ") + kShapeName[s];
            add(insert, "own", OwnInsert, s);
            add(insert, "peer", PeerInsert, s);
            add(find, "own", OwnFind, s);
            add(find, "peer", PeerFind, s);
        }
        add("walk C_n", "own", OwnWalk);
        add("walk C_n", "peer", PeerWalk);
    }
}

// How the fixed bucket hash spreads the secure store's 4096 node keys: entries share their
// bucket's list handle, so counting entries per list gives the bucket sizes.
void PrintBucketSpread()
{
    constexpr size_t kStoreKeys = 4096;
    StrHashTable* t = Fill(kNodeKeys, kStoreKeys);
    std::map<ContainerList*, size_t> sizes;
    size_t longest = 0;
    for (int32_t i = 0; i < StrHashTable_Count(t); ++i) {
        StrHashEntry* e = nullptr;
        void* v = nullptr;
        if (StrHashTable_GetEntryAt(t, i, &e, &v) == HX_OK)
            longest = std::max(longest, ++sizes[e->bucket]);
    }
    std::fprintf(stderr, "strhash: %zu keys C_n in %zu of %u buckets, longest bucket %zu entries\n", kStoreKeys,
                 sizes.size(), kBuckets, longest);
    StrHashTable_Destroy(&t);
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
    const char* title = "strhash: StrHashTable beside std::unordered_map, 4096 buckets, nanoseconds per key";
    benchratio::PrintGrowthTable(reporter, title, {"find C_n", "find random"}, columns, items, 2.0);
    benchratio::PrintGrowthTable(reporter, title, {"insert C_n", "insert random", "walk C_n"}, columns, items);
    PrintBucketSpread();
    benchmark::Shutdown();
    return 0;
}
