// Several threads, each with table objects of its own on one file, as the services use them.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "db_fixture.h"

namespace dbtest {
namespace {

// Expectations are checked on the main thread after the join, while the workers only count their
// failures.
TEST_F(DbTest, ThreadsWithTableObjectsOfTheirOwn)
{
    constexpr int kThreads = 4, kRows = 40;
    std::vector<std::thread> threads;
    // Sized in full before the first thread starts, and each thread touches its own element, so
    // the counters need no lock.
    std::vector<int> failures(kThreads, 0);
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            for (int i = 0; i < kRows; ++i) {
                SqlTable* t = nullptr;
                if (SqlTable_Create(&t, SQL_KIND_SQLITE, &engine, path.c_str(), nullptr, nullptr, 0) != HX_OK) {
                    ++failures[n];
                    continue;
                }
                Row row{};
                // Gives each thread an id range of its own: n = 2 and i = 5 make 2006. The ranges
                // 1..40, 1001..1040 and so on stay apart while kRows is at most 1000.
                row.id = n * 1000 + i + 1;
                std::snprintf(row.name, sizeof row.name, "t%d-%d", n, i);
                Row out{};
                SqlWhereList* w = nullptr;
                // The chain stops at the first failure, so w may still be null at
                // SqlWhereList_Free below.
                bool ok = SqlTable_BindColumns(t, "Items", kRowColumns, kRowColumnCount) == HX_OK &&
                          SqlTable_Insert(t, &row) == HX_OK &&
                          SqlWhereList_Create(&w, t, &row, nullptr, 1) == HX_OK &&
                          SqlWhereList_AddByNames(w, "ID", 1, 1) == HX_OK && SqlTable_Select(t, &out, w) == HX_OK &&
                          std::string(out.name) == row.name && SqlTable_Finalize(t) == HX_OK;
                failures[n] += ok ? 0 : 1;
                SqlWhereList_Free(&w);
                SqlTable_Free(&t);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int n = 0; n < kThreads; ++n)
        EXPECT_EQ(failures[n], 0) << "thread " << n;
    // Query returns text, hence the comparison with "160" (4 threads of 40 rows).
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), std::to_string(kThreads * kRows));
}

}  // namespace
}  // namespace dbtest
