// The order that callers see (walk by index, TakeAny) follows each bucket list's cursor: an add
// goes after the cursor, a find or a walk moves it, a removal leaves it on the next entry. The
// model below keeps those rules with plain vectors; random runs of every operation must give
// the same codes, values and walk order as the table.
#include <halvexa/strhash.h>

#include "common/strhash/strhash_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string key;
    uintptr_t value;
};

class Model {
public:
    explicit Model(uint32_t buckets) : buckets_(buckets), lists_(buckets) {}

    HxResult Insert(const std::string& key, uintptr_t value)
    {
        Bucket& b = BucketOf(key);
        b.exists = true;
        if (Seek(b, key))
            return HX_E_HASH_EXISTS;
        size_t at = b.cursor < 0 ? b.items.size() : static_cast<size_t>(b.cursor) + 1;
        b.items.insert(b.items.begin() + static_cast<std::ptrdiff_t>(at), Item{key, value});
        b.cursor = static_cast<int>(at);
        ++count_;
        return HX_OK;
    }

    HxResult Find(const std::string& key, uintptr_t* value)
    {
        Bucket& b = BucketOf(key);
        *value = 0;
        if (!Seek(b, key))
            return HX_E_HASH_NOTFOUND;
        *value = b.items[static_cast<size_t>(b.cursor)].value;
        return HX_OK;
    }

    HxResult Remove(const std::string& key)
    {
        Bucket& b = BucketOf(key);
        if (!b.exists)
            return HX_E_HASH_NOMEM;
        if (!Seek(b, key))
            return HX_E_HASH_NOTFOUND;
        EraseAtCursor(b);
        return HX_OK;
    }

    HxResult TakeAny(uintptr_t* value)
    {
        *value = 0;
        for (Bucket& b : lists_) {
            if (b.items.empty())
                continue;
            *value = b.items[static_cast<size_t>(b.cursor)].value;
            EraseAtCursor(b);
            return HX_OK;
        }
        return HX_E_HASH_NOMEM;
    }

    HxResult GetAt(int32_t index, std::string* key, uintptr_t* value)
    {
        if (index < 0 || index >= count_)
            return HX_E_INDEX;
        int32_t seen = 0;
        for (Bucket& b : lists_) {
            int n = static_cast<int>(b.items.size());
            if (n == 0)
                continue;
            if (index < seen + n) {
                b.cursor = index - seen;
                *key = b.items[static_cast<size_t>(b.cursor)].key;
                *value = b.items[static_cast<size_t>(b.cursor)].value;
                return HX_OK;
            }
            b.cursor = n - 1;  // the walk passed this bucket and stopped on its tail
            seen += n;
        }
        return HX_E_HASH_NOMEM;
    }

    int32_t Count() const { return count_; }

private:
    struct Bucket {
        bool exists = false;  // a list has been made for it
        std::vector<Item> items;
        int cursor = -1;
    };

    Bucket& BucketOf(const std::string& key)
    {
        uint32_t h = hx::strhash::KeyHash(key.c_str(), static_cast<uint32_t>(key.size()));
        return lists_[h % buckets_];
    }

    static bool Seek(Bucket& b, const std::string& key)
    {
        for (size_t i = 0; i < b.items.size(); ++i) {
            if (b.items[i].key == key) {
                b.cursor = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }

    void EraseAtCursor(Bucket& b)
    {
        auto at = static_cast<size_t>(b.cursor);
        b.items.erase(b.items.begin() + static_cast<std::ptrdiff_t>(at));
        if (b.items.empty())
            b.cursor = -1;
        else if (at == b.items.size())
            b.cursor = static_cast<int>(at) - 1;
        --count_;
    }

    uint32_t buckets_;
    std::vector<Bucket> lists_;
    int32_t count_ = 0;
};

void CompareWalk(StrHashTable* t, Model& m, int32_t from, int32_t to, int32_t step)
{
    for (int32_t i = from; i != to; i += step) {
        StrHashEntry* e = nullptr;
        void* v = nullptr;
        std::string key;
        uintptr_t mv = 0;
        HxResult want = m.GetAt(i, &key, &mv);
        ASSERT_EQ(StrHashTable_GetEntryAt(t, i, &e, &v), want) << "index " << i;
        if (want == HX_OK) {
            ASSERT_EQ(std::string(e->key), key) << "index " << i;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(v), mv);
        }
    }
}

TEST(StrHashTableOrder, RandomRunsMatchTheBucketListRules)
{
    for (uint16_t buckets : {1, 3, 32, 4096}) {
        SCOPED_TRACE(buckets);
        std::mt19937 rng(buckets);
        StrHashTable* t = nullptr;
        StrHashTableParams p = {sizeof p, buckets};
        ASSERT_EQ(StrHashTable_Create(&t, &p), HX_OK);
        Model m(buckets);
        // A small pool of keys, so that present, absent and shared buckets all come up.
        std::vector<std::string> pool;
        for (int i = 0; i < 300; ++i)
            pool.push_back(i % 2 ? "C_" + std::to_string(i) : "k" + std::to_string(i * 7919) + "x");
        uintptr_t next = 1;
        for (int step = 0; step < 20000; ++step) {
            const std::string& key = pool[rng() % pool.size()];
            uintptr_t mv = 0;
            void* v = nullptr;
            switch (rng() % 8) {
            case 0:
            case 1:
            case 2: {
                uintptr_t value = next++;
                ASSERT_EQ(StrHashTable_Insert(t, key.c_str(), reinterpret_cast<void*>(value)), m.Insert(key, value));
                break;
            }
            case 3:
                ASSERT_EQ(StrHashTable_Find(t, key.c_str(), &v), m.Find(key, &mv)) << key;
                ASSERT_EQ(reinterpret_cast<uintptr_t>(v), mv);
                break;
            case 4: ASSERT_EQ(StrHashTable_Remove(t, key.c_str()), m.Remove(key)) << key; break;
            case 5:
                ASSERT_EQ(StrHashTable_TakeAny(t, &v), m.TakeAny(&mv));
                ASSERT_EQ(reinterpret_cast<uintptr_t>(v), mv);
                break;
            case 6: {
                // A run of ascending indexes from a random start, as callers walk.
                int32_t from = static_cast<int32_t>(rng() % (m.Count() + 1));
                int32_t len = static_cast<int32_t>(rng() % 8);
                CompareWalk(t, m, from, std::min(from + len, m.Count() + 1), 1);
                break;
            }
            default: {
                int32_t from = m.Count();
                int32_t to = std::max(-2, from - static_cast<int32_t>(rng() % 4) - 1);
                CompareWalk(t, m, from, to, -1);
                break;
            }
            }
            ASSERT_EQ(StrHashTable_Count(t), m.Count());
            if (::testing::Test::HasFatalFailure())
                return;
        }
        CompareWalk(t, m, 0, m.Count(), 1);
        ASSERT_EQ(StrHashTable_Destroy(&t), HX_OK);
    }
}

// Enough keys to grow the lookup index many times, then every other one removed and the rest
// drained: each key stays findable exactly while it is in, and a walk by index sees each once.
TEST(StrHashTableOrder, ManyKeysThroughGrowthRemovalAndDrain)
{
    constexpr int kKeys = 50000;
    StrHashTable* t = nullptr;
    StrHashTableParams p = {sizeof p, 4096};
    ASSERT_EQ(StrHashTable_Create(&t, &p), HX_OK);
    auto key = [](int i) { return (i % 3 ? "C_" : "node/with a longer name ") + std::to_string(i); };
    for (int i = 0; i < kKeys; ++i)
        ASSERT_EQ(StrHashTable_Insert(t, key(i).c_str(), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1))), HX_OK);
    for (int i = 0; i < kKeys; i += 2)
        ASSERT_EQ(StrHashTable_Remove(t, key(i).c_str()), HX_OK) << i;
    ASSERT_EQ(StrHashTable_Count(t), kKeys / 2);
    for (int i = 0; i < kKeys; ++i) {
        void* v = nullptr;
        ASSERT_EQ(StrHashTable_Find(t, key(i).c_str(), &v), i % 2 ? HX_OK : HX_E_HASH_NOTFOUND) << i;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(v), i % 2 ? static_cast<uintptr_t>(i + 1) : 0u);
    }
    std::vector<bool> seen(kKeys + 1);
    for (int32_t i = 0; i < StrHashTable_Count(t); ++i) {
        void* v = nullptr;
        ASSERT_EQ(StrHashTable_GetAt(t, i, &v), HX_OK);
        auto n = reinterpret_cast<uintptr_t>(v);
        ASSERT_FALSE(seen[n]) << n;
        seen[n] = true;
    }
    void* v = nullptr;
    int taken = 0;
    while (StrHashTable_TakeAny(t, &v) == HX_OK)
        ++taken;
    EXPECT_EQ(taken, kKeys / 2);
    EXPECT_EQ(StrHashTable_Find(t, key(1).c_str(), &v), HX_E_HASH_NOTFOUND);
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
}

}  // namespace
