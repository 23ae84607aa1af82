/*
 * Exercises the string hash table through its C interface, plus one direct check of the internal
 * hash function. The tests store small integers cast to pointers, so the expected value of a key
 * can be worked out from a loop index or a table row. Tables of 4096 buckets serve where the
 * bucket of a key matters, and a table of one bucket where collisions are wanted. Destroy takes
 * the address of the handle and clears it, so a handle is good for one Destroy.
 */
#include <halvexa/strhash.h>

#include "common/strhash/strhash_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Create checks the size member against the size of the structure, so it has to be filled in
// first. A failure is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value.
StrHashTable* NewTable(uint16_t buckets)
{
    StrHashTable* t = nullptr;
    StrHashTableParams p = {sizeof p, buckets};
    EXPECT_EQ(StrHashTable_Create(&t, &p), HX_OK);
    return t;
}

// The result is only compared or turned back into a number, never dereferenced. V(0) is null,
// which Insert refuses, so stored values are numbered from 1.
void* V(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

TEST(StrHashTable, HashIsTheStoredOne)
{
    const std::string high256(256, '\x80');
    // The expected sums take the characters at 0, n/4, n/2, 3n/4 and n-1, add them as signed
    // values and multiply by the length n. For "abcdefgh" these are a, c, e, g and h: 504 * 8 =
    // 4032. With n = 3 the first four positions become 0, 0, 1 and 2 only if rounded otherwise;
    // here integer division of n by 4 gives 0 and s[0] stands in for all four.
    struct Case {
        std::string key;
        uint32_t hash;
    } cases[] = {
        {"a", 485},                            // 5 x 97
        {"C_1", (67 * 4 + 49) * 3},            // below 4 characters s[0] counts four times
        {"abcd", (97 + 98 + 99 + 100 + 100) * 4},
        {"abcdefgh", (97 + 99 + 101 + 103 + 104) * 8},
        {"\xff", static_cast<uint32_t>(-5)},   // signed bytes
        {high256, static_cast<uint32_t>(-640 * 256)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hx::strhash::KeyHash(c.key.c_str(), static_cast<uint32_t>(c.key.size())), c.hash) << c.key;
}

TEST(StrHashTable, EntriesComeInBucketOrder)
{
    StrHashTable* t = NewTable(4096);
    // Buckets: "\xff" 4091, "abcd" 1976, "C_1" 951, "a" 485.
    const char* keys[] = {"\xff", "abcd", "C_1", "a"};
    // Insertion runs from the highest bucket to the lowest, so a listing in insertion order would
    // come out exactly reversed and fail below.
    for (uintptr_t i = 0; i < 4; ++i)
        ASSERT_EQ(StrHashTable_Insert(t, keys[i], V(i + 1)), HX_OK);
    std::vector<std::string> order;
    for (int32_t i = 0; i < StrHashTable_Count(t); ++i) {
        StrHashEntry* e = nullptr;
        void* v = nullptr;
        ASSERT_EQ(StrHashTable_GetEntryAt(t, i, &e, &v), HX_OK);
        EXPECT_EQ(e->value, v);
        EXPECT_EQ(e->keyLength, std::string(e->key).size());
        order.push_back(e->key);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "C_1", "abcd", "\xff"}));
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
}

// Keys about as long as what a lookup keeps of them beside its hash, and far longer: each is told
// from keys that share all but its last character, that are one character longer or shorter, and
// its value follows it through removal and a new insert.
TEST(StrHashTable, KeysOfEveryLengthAreToldApart)
{
    StrHashTable* t = NewTable(1);  // one bucket: every key meets every other in the lookups
    std::vector<std::string> keys;
    // Each length n gives up to three keys: for n = 2 they are "ab", "a#" and "ab+". At 256, the
    // longest key the table takes, the longer variant is left out, which makes 38 keys.
    for (size_t n : {1u, 2u, 7u, 8u, 30u, 31u, 32u, 33u, 63u, 64u, 65u, 255u, 256u}) {
        std::string base;
        for (size_t i = 0; i < n; ++i)
            base += static_cast<char>('a' + i % 26);
        keys.push_back(base);
        keys.push_back(base.substr(0, n - 1) + '#');
        if (n < 256)
            keys.push_back(base + '+');
    }
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(StrHashTable_Insert(t, keys[i].c_str(), V(i + 1)), HX_OK) << keys[i].size();
    // Checks the whole table with the key at index gone missing; passing keys.size() means that
    // none is. Keys before gone have already been through removal and carry their bumped value.
    // With gone = 2 and bump = 1000, keys 0 and 1 must give 1001 and 1002, key 2 is not found, and
    // key 3 still gives 4.
    auto findAll = [&](size_t gone, uintptr_t bump) {
        for (size_t i = 0; i < keys.size(); ++i) {
            void* v = nullptr;
            HxResult rc = StrHashTable_Find(t, keys[i].c_str(), &v);
            EXPECT_EQ(rc, i == gone ? HX_E_HASH_NOTFOUND : HX_OK) << keys[i];
            EXPECT_EQ(v, i == gone ? nullptr : V(i + 1 + (i < gone ? bump : 0))) << keys[i];
        }
    };
    findAll(keys.size(), 0);
    // Each key in turn leaves, the others stay found, and it comes back with a new value.
    for (size_t gone = 0; gone < keys.size(); ++gone) {
        ASSERT_EQ(StrHashTable_Remove(t, keys[gone].c_str()), HX_OK) << keys[gone];
        findAll(gone, 1000);
        ASSERT_EQ(StrHashTable_Insert(t, keys[gone].c_str(), V(gone + 1001)), HX_OK);
    }
    findAll(keys.size(), 1000);
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
}

TEST(StrHashTable, OperationsGiveTheirCodes)
{
    StrHashTable* t = NewTable(4096);
    const std::string k256(256, 'k'), k257(257, 'k');
    enum Op { Insert, Find, Remove, Count, GetAt };
    // The steps run in order on one table, so each row depends on those above it. "abc" and "axc"
    // collide because the middle of a three-character key is not hashed: both give (97 * 4 + 99) *
    // 3 = 1461. The last Count is 4 for "Key", "key", the 256-character key and "axc".
    struct Step {
        Op op;
        const char* key;
        uintptr_t value;  // inserted, or expected from Find / GetAt; the count for Count
        HxResult rc;
    } steps[] = {
        {Find, "zz", 0, HX_E_HASH_NOTFOUND},     // bucket never used
        {Remove, "zz", 0, HX_E_HASH_NOMEM},      // bucket never used
        {Insert, "Key", 1, HX_OK},
        {Insert, "key", 2, HX_OK},               // case-sensitive: another entry
        {Insert, "Key", 3, HX_E_HASH_EXISTS},
        {Count, nullptr, 2, HX_OK},
        {Find, "Key", 1, HX_OK},
        {Find, "key", 2, HX_OK},
        {Insert, "", 4, HX_E_INVALIDARG},
        {Insert, nullptr, 4, HX_E_INVALIDARG},
        {Insert, k257.c_str(), 4, HX_E_INVALIDARG},
        {Find, k257.c_str(), 0, HX_E_INVALIDARG},
        {Remove, "", 0, HX_E_INVALIDARG},
        {Insert, "zero", 0, HX_E_INVALIDARG},
        {Insert, k256.c_str(), 5, HX_OK},
        {Find, k256.c_str(), 5, HX_OK},
        {Insert, "abc", 6, HX_OK},               // "abc" and "axc" share a bucket
        {Find, "axc", 0, HX_E_HASH_NOTFOUND},
        {Remove, "axc", 0, HX_E_HASH_NOTFOUND},
        {Insert, "axc", 7, HX_OK},
        {Remove, "abc", 0, HX_OK},
        {Find, "abc", 0, HX_E_HASH_NOTFOUND},
        {Find, "axc", 7, HX_OK},
        {Count, nullptr, 4, HX_OK},
        {GetAt, nullptr, 4, HX_E_INDEX},         // the index equal to the count
        {GetAt, nullptr, static_cast<uintptr_t>(-1), HX_E_INDEX},
    };
    for (const Step& s : steps) {
        // Starts non-null, so a Find that fails without clearing its output is caught.
        void* v = V(99);
        HxResult rc = HX_OK;
        switch (s.op) {
        case Insert: rc = StrHashTable_Insert(t, s.key, V(s.value)); break;
        case Remove: rc = StrHashTable_Remove(t, s.key); break;
        // Count returns a number instead of a result code, so it is checked here and skips the
        // comparison of rc after the switch.
        case Count: EXPECT_EQ(StrHashTable_Count(t), static_cast<int32_t>(s.value)); continue;
        case GetAt: EXPECT_EQ(StrHashTable_GetAt(t, static_cast<int32_t>(s.value), &v), s.rc); continue;
        case Find:
            rc = StrHashTable_Find(t, s.key, &v);
            EXPECT_EQ(v, rc == HX_OK ? V(s.value) : nullptr) << (s.key ? s.key : "(null)");
            break;
        }
        EXPECT_EQ(rc, s.rc) << s.op << " " << (s.key ? std::string(s.key).substr(0, 8) : "(null)");
    }
    void* v = nullptr;
    EXPECT_EQ(StrHashTable_Find(t, "Key", nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(StrHashTable_TakeAny(t, nullptr), HX_E_INVALIDARG);
    // Either output of GetEntryAt may be left out, but not both.
    EXPECT_EQ(StrHashTable_GetEntryAt(t, 0, nullptr, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(StrHashTable_GetEntryAt(t, 0, nullptr, &v), HX_OK);
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
}

TEST(StrHashTable, DrainAndReuse)
{
    StrHashTable* t = NewTable(1);
    for (uintptr_t i = 1; i <= 50; ++i)
        ASSERT_EQ(StrHashTable_Insert(t, ("C_" + std::to_string(i)).c_str(), V(i)), HX_OK);
    uintptr_t sum = 0;
    void* v = nullptr;
    while (StrHashTable_TakeAny(t, &v) == HX_OK)
        sum += reinterpret_cast<uintptr_t>(v);
    EXPECT_EQ(sum, 50u * 51u / 2u);
    EXPECT_EQ(StrHashTable_Count(t), 0);
    // With nothing left to take, the output is cleared as well, so v no longer holds the last
    // value taken.
    EXPECT_EQ(StrHashTable_TakeAny(t, &v), HX_E_HASH_NOMEM);
    EXPECT_EQ(v, nullptr);

    // A released entry is recycled, zeroed, for the next insert.
    StrHashEntry* first = nullptr;
    // The first key is much longer than the second on purpose. Storing "b" and its terminator
    // fills key[0] and key[1], so key[2] would still hold the "l" of the old key if the entry were
    // not zeroed.
    ASSERT_EQ(StrHashTable_Insert(t, "a long key that is gone", V(1)), HX_OK);
    ASSERT_EQ(StrHashTable_GetEntryAt(t, 0, &first, &v), HX_OK);
    ASSERT_EQ(StrHashTable_Remove(t, "a long key that is gone"), HX_OK);
    StrHashEntry* second = nullptr;
    ASSERT_EQ(StrHashTable_Insert(t, "b", V(2)), HX_OK);
    ASSERT_EQ(StrHashTable_GetEntryAt(t, 0, &second, &v), HX_OK);
    EXPECT_STREQ(second->key, "b");
    EXPECT_EQ(second->keyLength, 1u);
    EXPECT_EQ(second->key[2], '\0');
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
    EXPECT_EQ(second, first);
}

TEST(StrHashTable, CreateAndHandleChecks)
{
    StrHashTable* t = nullptr;
    StrHashTableParams bad[] = {{3, 16}, {5, 16}, {4, 0}};
    for (const auto& p : bad)
        EXPECT_EQ(StrHashTable_Create(&t, &p), HX_E_INVALIDARG) << p.size << " " << p.bucketCount;
    StrHashTableParams ok = {sizeof ok, 65535};
    EXPECT_EQ(StrHashTable_Create(nullptr, &ok), HX_E_INVALIDARG);
    EXPECT_EQ(StrHashTable_Create(&t, nullptr), HX_E_INVALIDARG);

    // A block that starts with the magic number of another kind of object must be refused by every
    // call tried on it. Count has no result code to give and answers -1.
    uint32_t foreign[8] = {HX_MAGIC_CONTAINER};
    auto* other = reinterpret_cast<StrHashTable*>(foreign);
    void* v = nullptr;
    EXPECT_EQ(StrHashTable_Insert(other, "a", V(1)), HX_E_HANDLE);
    EXPECT_EQ(StrHashTable_Find(nullptr, "a", &v), HX_E_HANDLE);
    EXPECT_EQ(StrHashTable_Count(other), -1);
    EXPECT_EQ(StrHashTable_Destroy(&other), HX_E_HANDLE);

    ASSERT_EQ(StrHashTable_Create(&t, &ok), HX_OK);
    EXPECT_EQ(StrHashTable_Insert(t, "a", V(1)), HX_OK);
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_OK);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(StrHashTable_Destroy(&t), HX_E_HANDLE);
}

}  // namespace
