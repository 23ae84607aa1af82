#include <halvexa/container.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Items are ints; the test compare orders them by their tens digit, so 11 and 12 compare equal.
int g_items[100];

int32_t ByTens(const void* a, const void* b)
{
    int x = *static_cast<const int*>(a) / 10, y = *static_cast<const int*>(b) / 10;
    return x < y ? -1 : x > y ? 1 : 0;
}

std::string Code(HxResult rc)
{
    if (rc == HX_E_FAIL)
        return "-";
    if (rc == HX_E_INVALIDARG)
        return "inval";
    std::ostringstream s;
    s << std::hex << static_cast<uint32_t>(rc);
    return s.str();
}

std::string Item(HxResult rc, void* item)
{
    if (rc != HX_OK)
        return Code(rc);
    return item ? std::to_string(*static_cast<int*>(item)) : "null";
}

// Runs a script of operations and returns what each reading operation gave:
//   +N add item N        +N@P add with priority P     g get    r remove    h head    t tail
//   n next    p prev     iK GetAt(K)                  fN find key N         s sort   c count
// Reads print the item or a code ("-" for -1); r and s print "ok" or a code; c prints "#N";
// adds print nothing unless they fail.
std::string RunScript(uint32_t kind, bool withCompare, const std::string& script)
{
    for (int i = 0; i < 100; ++i)
        g_items[i] = i;
    ContainerList* list = nullptr;
    ContainerListCreateArgs args = {sizeof args, kind, withCompare ? ByTens : nullptr};
    if (ContainerList_Create(&list, &args) != HX_OK)
        return "create failed";
    std::istringstream in(script);
    std::string out, op;
    auto emit = [&out](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
    while (in >> op) {
        void* item = reinterpret_cast<void*>(1);
        int n = op.size() > 1 ? std::stoi(op.substr(1)) : 0;
        HxResult rc;
        switch (op[0]) {
        case '+': {
            size_t at = op.find('@');
            rc = at == std::string::npos
                     ? ContainerList_Add(list, &g_items[n])
                     : ContainerList_AddWithPriority(list, &g_items[n], static_cast<uint32_t>(std::stoul(op.substr(at + 1), nullptr, 0)));
            if (rc != HX_OK)
                emit("add:" + Code(rc));
            break;
        }
        case 'g': rc = ContainerList_Get(list, &item); emit(Item(rc, item)); break;
        case 'h': rc = ContainerList_Head(list, &item); emit(Item(rc, item)); break;
        case 't': rc = ContainerList_Tail(list, &item); emit(Item(rc, item)); break;
        case 'n': rc = ContainerList_Next(list, &item); emit(Item(rc, item)); break;
        case 'p': rc = ContainerList_Prev(list, &item); emit(Item(rc, item)); break;
        case 'i': rc = ContainerList_GetAt(list, n, &item); emit(Item(rc, item)); break;
        case 'f': {
            int key = n;
            rc = ContainerList_Find(list, &key, &item);
            emit(Item(rc, item));
            break;
        }
        case 'r': rc = ContainerList_Remove(list); emit(rc == HX_OK ? "ok" : Code(rc)); break;
        case 's': rc = ContainerList_Sort(list); emit(rc == HX_OK ? "ok" : Code(rc)); break;
        case 'c': {
            uint32_t count = 0;
            rc = ContainerList_Count(list, &count);
            emit(rc == HX_OK ? "#" + std::to_string(count) : Code(rc));
            break;
        }
        default: ADD_FAILURE() << "bad op " << op;
        }
    }
    EXPECT_EQ(ContainerList_Destroy(&list), HX_OK);
    return out;
}

struct Case {
    const char* what;
    uint32_t kind;
    bool withCompare;
    const char* script;
    const char* expected;
};

const Case kCases[] = {
    // 0: list with a cursor
    {"add to an empty list, then after the cursor", 0, false, "+1 +2 +3 i1 +4 h t i2 c", "1 1 3 4 #4"},
    {"get reads the cursor without taking", 0, false, "+1 +2 g g c", "2 2 #2"},
    {"remove the middle: the next item becomes current", 0, false, "+1 +2 +3 i2 r g c", "2 ok 3 #2"},
    {"remove the tail: the previous item becomes current", 0, false, "+1 +2 +3 r g", "ok 2"},
    {"remove the head: the next item becomes current", 0, false, "+1 +2 +3 i1 r g h", "1 ok 2 2"},
    {"remove with no current item is no failure", 0, false, "r g h t c", "ok - - - #0"},
    {"next and prev stop at the ends", 0, false, "+1 +2 i1 p n n", "1 - 2 -"},
    {"GetAt below 1 and beyond the count", 0, false, "+1 +2 +3 i0 i-1 i4 i3", "inval inval - 3"},
    {"emptied list takes adds again", 0, false, "+1 r +2 h t c", "ok 2 2 #1"},
    {"find without a compare function", 0, false, "+10 f10", "-"},
    {"find from the head makes the item current", 0, true, "+10 +20 +30 f20 g f99 g", "20 20 - 20"},
    {"sort is ascending and stable; head becomes current", 0, true, "+31 +12 +11 +20 s g n n n n", "ok 12 11 20 31 -"},
    {"sort of an empty list or without compare", 0, true, "s", "-"},
    {"sort without a compare function", 0, false, "+1 s", "-"},
    // 1: queue read in place
    {"get returns the head until it is removed", 1, false, "+1 +2 g g r g r g r", "1 1 ok 2 ok - -"},
    // 2: stack read in place
    {"get returns the newest until it is removed", 2, false, "+1 +2 g g r g", "2 2 ok 1"},
    // 3: queue
    {"get takes in insertion order", 3, false, "+1 +2 +3 g g g g c", "1 2 3 - #0"},
    {"remove on an empty queue fails", 3, false, "r", "-"},
    // 4: stack
    {"get takes in reverse order", 4, false, "+1 +2 +3 g g g g", "3 2 1 -"},
    // 5: circular queue
    {"next wraps from the tail to the head", 5, false, "+1 +2 +3 n n", "1 2"},
    {"prev wraps from the head to the tail", 5, false, "+1 +2 +3 i1 p", "1 3"},
    {"get takes from the head", 5, false, "+1 +2 g g g", "1 2 -"},
    // 6: priority queue
    {"lowest priority first, ties in insertion order", 6, false, "+1@5 +2@1 +3@5 +4@0 g g g g g", "4 2 1 3 -"},
    {"plain add goes last", 6, false, "+1 +2@7 +3@0xFFFFFFFF g g g", "2 1 3"},
    // 7: priority-ordered list
    {"ordered by priority, read at the cursor", 7, false, "+1@3 +2@1 +3@2 i1 n n g c", "2 3 1 1 #3"},
    // 8: list searched from its cursor
    {"search walks both ways from the cursor", 8, true, "+10 +30 +50 f30 f10 f50", "30 10 50"},
    {"a key between neighbours is not found", 8, true, "+10 +30 +50 f20 f40", "- -"},
    {"a key past the end is not found, then the walk starts at the head", 8, true, "+10 +30 f90 f10", "- 10"},
    {"positional access and sort are refused", 8, true, "+10 +20 i1 s h", "- - 10"},
};

TEST(ContainerList, KindsBehaveAsTheirFlagsSay)
{
    for (const Case& c : kCases)
        EXPECT_EQ(RunScript(c.kind, c.withCompare, c.script), c.expected) << "kind " << c.kind << ": " << c.what;
}

// Items of the long sort: a key that many items share, and the place each had before the sort.
struct Keyed {
    int key;
    size_t place;
};

size_t g_compares;
bool g_laterFirst;  // a compare that saw the later item first

int32_t ByKey(const void* a, const void* b)
{
    const auto* x = static_cast<const Keyed*>(a);
    const auto* y = static_cast<const Keyed*>(b);
    ++g_compares;
    g_laterFirst = g_laterFirst || x->place > y->place;
    return x->key < y->key ? -1 : x->key > y->key ? 1 : 0;
}

// Short and long lists in several orders come out as a stable sort leaves them, with every link,
// the tail and the cursor right, in n log n compares, each of an earlier item with a later one.
TEST(ContainerList, SortIsStableWithinNLogNCompares)
{
    enum Order { kRandom, kAscending, kDescending, kAllEqual };
    for (size_t n : {1u, 2u, 3u, 63u, 64u, 1000u, 4097u}) {
        for (Order order : {kRandom, kAscending, kDescending, kAllEqual}) {
            std::mt19937 rng(static_cast<unsigned>(n));
            std::vector<Keyed> items(n);
            for (size_t i = 0; i < n; ++i) {
                int k = order == kRandom ? static_cast<int>(rng() % (n / 8 + 1))
                        : order == kAscending ? static_cast<int>(i)
                        : order == kDescending ? static_cast<int>(n - i) : 7;
                items[i] = {k, i};
            }
            ContainerList* list = nullptr;
            ContainerListCreateArgs args = {sizeof args, CONTAINERLIST_KIND_LIST, ByKey};
            ASSERT_EQ(ContainerList_Create(&list, &args), HX_OK);
            for (Keyed& k : items)
                ASSERT_EQ(ContainerList_Add(list, &k), HX_OK);
            g_compares = 0;
            g_laterFirst = false;
            ASSERT_EQ(ContainerList_Sort(list), HX_OK);
            std::string what = "n " + std::to_string(n) + ", order " + std::to_string(order);
            EXPECT_LE(static_cast<double>(g_compares), n * std::ceil(std::log2(n + 1.0))) << what;
            EXPECT_FALSE(g_laterFirst) << what;

            std::vector<const Keyed*> expected;
            for (const Keyed& k : items)
                expected.push_back(&k);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Keyed* a, const Keyed* b) { return a->key < b->key; });
            void* item = nullptr;
            ASSERT_EQ(ContainerList_Get(list, &item), HX_OK) << what;  // the cursor is on the head
            std::vector<const Keyed*> forward{static_cast<const Keyed*>(item)};
            while (ContainerList_Next(list, &item) == HX_OK)
                forward.push_back(static_cast<const Keyed*>(item));
            EXPECT_EQ(forward, expected) << what;
            ASSERT_EQ(ContainerList_Tail(list, &item), HX_OK);
            EXPECT_EQ(item, expected.back()) << what;
            std::vector<const Keyed*> backward{static_cast<const Keyed*>(item)};
            while (ContainerList_Prev(list, &item) == HX_OK)
                backward.push_back(static_cast<const Keyed*>(item));
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(backward, expected) << what;
            uint32_t count = 0;
            EXPECT_EQ(ContainerList_Count(list, &count), HX_OK);
            EXPECT_EQ(count, n);
            EXPECT_EQ(ContainerList_Destroy(&list), HX_OK);
        }
    }
}

TEST(ContainerList, CreateRefusesBadRecords)
{
    struct Bad {
        uint16_t size;
        uint32_t kind;
    } cases[] = {{15, 0}, {17, 0}, {0, 0}, {16, 9}, {16, 0xFFFFFFFFu}};
    for (const Bad& b : cases) {
        ContainerList* list = reinterpret_cast<ContainerList*>(&g_items[0]);
        ContainerListCreateArgs args = {b.size, b.kind, nullptr};
        EXPECT_EQ(ContainerList_Create(&list, &args), HX_E_INVALIDARG) << b.size << " " << b.kind;
    }
    ContainerListCreateArgs ok = {sizeof ok, 0, nullptr};
    EXPECT_EQ(ContainerList_Create(nullptr, &ok), HX_E_INVALIDARG);
    ContainerList* list = nullptr;
    EXPECT_EQ(ContainerList_Create(&list, nullptr), HX_E_INVALIDARG);
}

TEST(ContainerList, NullAndForeignHandles)
{
    uint32_t foreign[4] = {HX_MAGIC_STRHASHTABLE, 0, 0, 0};
    auto* bad = reinterpret_cast<ContainerList*>(foreign);
    void* item = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(ContainerList_Add(nullptr, &count), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Get(nullptr, &item), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Add(bad, &count), HX_E_HANDLE);
    EXPECT_EQ(ContainerList_Get(bad, &item), HX_E_HANDLE);
    EXPECT_EQ(ContainerList_Count(bad, &count), HX_E_HANDLE);
    EXPECT_EQ(ContainerList_Destroy(&bad), HX_E_HANDLE);

    ContainerList* list = nullptr;
    ContainerListCreateArgs args = {sizeof args, 0, nullptr};
    ASSERT_EQ(ContainerList_Create(&list, &args), HX_OK);
    EXPECT_EQ(ContainerList_Add(list, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Get(list, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Count(list, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Destroy(&list), HX_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ContainerList_Destroy(&list), HX_E_INVALIDARG);
    EXPECT_EQ(ContainerList_Destroy(nullptr), HX_E_INVALIDARG);
}

TEST(ContainerList, DestroyLeavesItemsAlone)
{
    ContainerList* list = nullptr;
    ContainerListCreateArgs args = {sizeof args, 3, nullptr};
    ASSERT_EQ(ContainerList_Create(&list, &args), HX_OK);
    char owned[3][8] = {"one", "two", "three"};
    for (auto& s : owned)
        ASSERT_EQ(ContainerList_Add(list, s), HX_OK);
    EXPECT_EQ(ContainerList_Destroy(&list), HX_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_STREQ(owned[0], "one");
    EXPECT_STREQ(owned[2], "three");
}

TEST(ContainerList, ReadyMadeCompares)
{
    double d1 = 1.5, d2 = 2.5;
    int32_t i1 = -7, i2 = 3;
    const char* s1 = "abc";
    const char* s2 = "ab\xe9";  // high bytes order after ASCII
    struct Case {
        ContainerList_CompareFn fn;
        const void* a;
        const void* b;
        int32_t sign;
    } cases[] = {
        {ContainerList_CompareDouble, &d1, &d2, -1}, {ContainerList_CompareDouble, &d2, &d1, 1},
        {ContainerList_CompareDouble, &d1, &d1, 0},  {ContainerList_CompareDouble, nullptr, &d1, 0},
        {ContainerList_CompareInt32, &i1, &i2, -1},  {ContainerList_CompareInt32, &i2, &i1, 1},
        {ContainerList_CompareInt32, &i1, nullptr, 0}, {ContainerList_CompareString, s1, s2, -1},
        {ContainerList_CompareString, "ab", "abc", -1}, {ContainerList_CompareString, "abc", "abc", 0},
        {ContainerList_CompareString, nullptr, "abc", 0},
    };
    for (const Case& c : cases) {
        int32_t r = c.fn(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

}  // namespace
