// A copy of a station's databases taken after the server stopped: the .db files alone, still in
// write-ahead mode, in folders the reading process cannot write. It opens and reads; writes fail
// with the engine's code and leave the copy as it was.
//
// The reader is this test program run again. Run as root it first becomes the unprivileged user
// 65534, so that the folders' modes hold for it as they would for a service account.
#include <halvexa/maindb_recordpath.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tables_fixture.h"

namespace tabletest {
namespace {

constexpr uid_t kReader = 65534;

// The reader: in the copy's folder, with HALVEXA_ETC naming the copy's settings.
TEST(ReadOnlyCopyChild, DISABLED_Run)
{
    if (geteuid() == 0) {
        ASSERT_EQ(setgroups(0, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(setgid(kReader), 0) << std::strerror(errno);
        ASSERT_EQ(setuid(kReader), 0) << std::strerror(errno);
    }
    // The folders are really out of this process's reach.
    for (const char* folder : {"db", "log"}) {
        std::string probe = std::string(folder) + "/probe";
        int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_LT(fd, 0) << folder << " can be written";
        EXPECT_EQ(errno, EACCES) << folder;
    }

    MainDB* db = nullptr;
    ASSERT_EQ(Code(MainDB_OpenAll(&db, "inspector", 0, "station", "", "", nullptr)), Code(HX_OK));
    RecordPathRecord r{};
    EXPECT_EQ(Code(MainDB_GetRecordPathByPath(db, "D:\\kept", &r)), Code(HX_OK));
    EXPECT_EQ(r.ReserveSpace, 77);

    RecordPathRecord added{};
    added.RecDBID = 1;
    std::strcpy(added.Path, "D:\\new");
    EXPECT_EQ(Code(MainDB_AddRecordPath(db, &added)), Code(DBMSI_E_EXECUTE));
    RecordPathChange change{};
    change.Info = r;
    change.Info.ReserveSpace = 78;
    change.ChangeMask = RECORDPATH_MASK_RESERVESPACE;
    EXPECT_EQ(Code(MainDB_UpdateRecordPath(db, &change)), Code(DBMSI_E_EXECUTE));
    MainDB* tx = nullptr;
    ASSERT_EQ(Code(MainDB_BeginTransaction(db, &tx)), Code(HX_OK));
    EXPECT_EQ(Code(MainDB_AddRecordPath(tx, &added)), Code(DBMSI_E_EXECUTE));
    EXPECT_EQ(MainDB_RollBackTransaction(tx), HX_OK);
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
    EXPECT_EQ(Code(MainDB_GetRecordPathByPath(db, "D:\\kept", &r)), Code(HX_OK));
    EXPECT_EQ(r.ReserveSpace, 77);
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);

    // Someone who may write the copy adds a row; the next open reads the file as it is now, not
    // as a database the engine kept from before.
    ASSERT_EQ(MainDB_OpenByKind(&db, "inspector", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
    EXPECT_EQ(Code(MainDB_GetRecordPathByPath(db, "D:\\later", &r)), Code(HX_S_NO_ROW));
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    const std::string signals = std::getenv("HALVEXA_CHILD_SIGNALS");
    close(open((signals + "/read").c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_TRUE(WaitForFile(signals + "/changed", 30000));
    ASSERT_EQ(MainDB_OpenByKind(&db, "inspector", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
    EXPECT_EQ(Code(MainDB_GetRecordPathByPath(db, "D:\\later", &r)), Code(HX_OK));
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
}

// Every file below folder with its bytes, to show that nothing was added or changed.
std::string Contents(const std::string& folder)
{
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            all += entry.path().string() + "\n" + hxtest::ReadFile(entry.path().string()) + "\n";
    return all;
}

bool InWriteAheadMode(const std::string& file)
{
    std::string header = hxtest::ReadFile(file).substr(0, 20);
    return header.size() == 20 && header[18] == 2 && header[19] == 2;
}

class ReadOnlyCopyTest : public StationTest {
protected:
    void TearDown() override
    {
        // The copy's modes would keep the scratch folder from being removed.
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(copy, ec))
            chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
        chmod(copy.c_str(), 0700);
        StationTest::TearDown();
    }
    std::string copy;
};

TEST_F(ReadOnlyCopyTest, StoppedServersFilesOpenAndReadWhereNothingCanBeWritten)
{
    RecordPathRecord kept{};
    kept.RecDBID = 1;
    kept.ReserveSpace = 77;
    std::strcpy(kept.Path, "D:\\kept");
    ASSERT_EQ(MainDB_AddRecordPath(db, &kept), HX_OK);
    ASSERT_EQ(MainDB_CloseTransaction(&db), HX_OK);

    // What a stopped server leaves: every change in the .db files; only those are copied.
    copy = work.file("copy");
    std::vector<std::string> files = {"db/station.db", "log/station_Alarm.db", "log/station_Log.db",
                                      "log/station_Seamless.db", "log/station_Snapshot.db"};
    for (const std::string& f : files) {
        EXPECT_EQ(Sqlite(work.file(f), "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0") << f;
        std::filesystem::create_directories(std::filesystem::path(copy + "/" + f).parent_path());
        std::filesystem::copy_file(work.file(f), copy + "/" + f);
        ASSERT_TRUE(InWriteAheadMode(copy + "/" + f)) << f;
    }
    std::filesystem::copy_file(work.file("Config.xml"), copy + "/Config.xml");
    std::string etc = copy + "/etc";
    std::filesystem::create_directories(etc);
    std::ofstream(etc + "/registry.conf") << "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " << copy
                                          << "/db\nDB_LOG_PATH = " << copy << "/log\n";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy))
        chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
    chmod(copy.c_str(), 0555);
    chmod(work.path().c_str(), 0711);  // the reader reaches the copy through the scratch folder
    const std::string before = Contents(copy);

    const std::string signals = work.file("signals");
    ASSERT_EQ(mkdir(signals.c_str(), 0700), 0);
    chmod(signals.c_str(), 0777);

    const std::string exe = std::string(HALVEXA_BINARY_DIR) + "/bin/test_db_tables";
    FILE* reader = popen(("cd '" + copy + "' && HALVEXA_ETC='" + etc + "' HALVEXA_CHILD_SIGNALS='" + signals + "' '" +
                          exe + "' --gtest_filter=ReadOnlyCopyChild.DISABLED_Run --gtest_also_run_disabled_tests > '" +
                          work.file("reader.log") + "' 2>&1")
                             .c_str(),
                         "w");
    ASSERT_NE(reader, nullptr);
    bool read = WaitForFile(signals + "/read", 30000);
    EXPECT_EQ(Contents(copy), before);  // reads and failed writes left the copy as it was
    if (read) {
        chmod((copy + "/db").c_str(), 0755);
        chmod((copy + "/db/station.db").c_str(), 0644);
        Sqlite(copy + "/db/station.db", std::string("INSERT INTO RecordPath (StationGUID, RecDBID, Path) VALUES ('") +
                                            kStation + "', 1, 'D:\\later')");
        chmod((copy + "/db/station.db").c_str(), 0444);
        chmod((copy + "/db").c_str(), 0555);
        EXPECT_FALSE(std::filesystem::exists(copy + "/db/station.db-wal"));
    }
    std::ofstream(signals + "/changed") << "";
    EXPECT_EQ(pclose(reader), 0);
    std::string log = hxtest::ReadFile(work.file("reader.log"));
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

}  // namespace
}  // namespace tabletest
