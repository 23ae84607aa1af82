// StrHashTable beside std::unordered_map: insert and find of the 4096 camera node keys
// "C_1" ... "C_4096" that the secure store keeps, in a table of 4096 buckets. The hash is fixed by
// stored tables, so the figure says what a store lookup costs; the longest bucket says why.
#include <halvexa/strhash.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_ratio.h"

namespace {

constexpr int kKeys = 4096;

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 1; i <= kKeys; ++i)
            k.push_back("C_" + std::to_string(i));
        return k;
    }();
    return keys;
}

void BM_StrHashTable(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        StrHashTable* t = nullptr;
        StrHashTableParams p = {sizeof p, kKeys};
        StrHashTable_Create(&t, &p);
        for (size_t i = 0; i < keys.size(); ++i)
            StrHashTable_Insert(t, keys[i].c_str(), reinterpret_cast<void*>(i + 1));
        void* v = nullptr;
        for (const auto& k : keys) {
            StrHashTable_Find(t, k.c_str(), &v);
            benchmark::DoNotOptimize(v);
        }
        StrHashTable_Destroy(&t);
    }
}
BENCHMARK(BM_StrHashTable);

void BM_UnorderedMap(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        std::unordered_map<std::string, void*> m;
        m.reserve(kKeys);
        for (size_t i = 0; i < keys.size(); ++i)
            m.emplace(keys[i], reinterpret_cast<void*>(i + 1));
        for (const auto& k : keys) {
            auto it = m.find(k);
            benchmark::DoNotOptimize(it);
        }
    }
}
BENCHMARK(BM_UnorderedMap);

// Entries share their bucket's list handle, so counting entries per list gives bucket sizes.
size_t LongestBucket()
{
    StrHashTable* t = nullptr;
    StrHashTableParams p = {sizeof p, kKeys};
    StrHashTable_Create(&t, &p);
    const auto& keys = Keys();
    for (size_t i = 0; i < keys.size(); ++i)
        StrHashTable_Insert(t, keys[i].c_str(), reinterpret_cast<void*>(i + 1));
    std::map<ContainerList*, size_t> sizes;
    size_t longest = 0;
    for (int32_t i = 0; i < StrHashTable_Count(t); ++i) {
        StrHashEntry* e = nullptr;
        void* v = nullptr;
        if (StrHashTable_GetEntryAt(t, i, &e, &v) == HX_OK)
            longest = std::max(longest, ++sizes[e->bucket]);
    }
    std::fprintf(stderr, "strhash: %zu of %d buckets used, longest bucket %zu entries\n", sizes.size(), kKeys,
                 longest);
    StrHashTable_Destroy(&t);
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchratio::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    LongestBucket();
    double own = reporter.times["BM_StrHashTable"], peer = reporter.times["BM_UnorderedMap"];
    if (own > 0 && peer > 0)
        std::fprintf(stderr, "strhash: StrHashTable / unordered_map = %.2f (insert and find of %d keys)\n", own / peer,
                     kKeys);
    benchmark::Shutdown();
    return 0;
}
