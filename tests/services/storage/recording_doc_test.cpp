// The recording document's lines, its reader and its file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "services/storage/recording_doc.h"
#include "support/test_support.h"

using recdoc::Row;

namespace {

std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    while (n--)
        out += s;
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    recdoc::SplitLine(line, out, 100);
    return out;
}

}  // namespace

TEST(RecordingDocLine, FieldsAsWritten)
{
    struct Case {
        Row row;
        std::string line;
    } cases[] = {
        {{"7-Lobby", "Lobby", "10.0.0.5", "0A0B0C0D0E0F", "1"}, "7-Lobby,Lobby,10.0.0.5,0A0B0C0D0E0F,1\r\n"},
        {{"", "", "", "", "0"}, ",,,,0\r\n"},
        {{"7-Hall", "Hall", "a\"b", "", "2"}, "7-Hall,Hall,a\"b,,2\r\n"},  // a quote inside reads back as it is
        // Texts that would split the line or open a quoted part go between quotes; a line end in
        // a text would break the line, so that text is written empty.
        {{"7-Lob,by", "Lob,by", "x", "y", "3"}, "\"7-Lob,by\",\"Lob,by\",x,y,3\r\n"},
        {{"7-\"Q\"", "\"Q\"", "a\rb", "c\nd", "4"}, "7-\"Q\",\"\"\"Q\"\"\",,,4\r\n"},
        // A text that does not fit 128 UTF-16 units, or is not UTF-8, is written empty.
        {{Repeat("a", 128), Repeat("a", 129), "\xff", "\xc3\x28", "5"}, Repeat("a", 128) + ",,,,5\r\n"},
        {{Repeat("\xc3\xa9", 128), Repeat("\xf0\x9f\x98\x80", 64), Repeat("\xf0\x9f\x98\x80", 65), "", "6"},
         Repeat("\xc3\xa9", 128) + "," + Repeat("\xf0\x9f\x98\x80", 64) + ",,,6\r\n"},
    };
    for (const auto& c : cases) {
        std::string line = recdoc::FormatLine(c.row);
        EXPECT_EQ(line, c.line);
        // A written line reads back as the fields that were written.
        auto f = Fields(line.substr(0, line.size() - 2));
        ASSERT_EQ(f.size(), 5u) << line;
        EXPECT_EQ(recdoc::FormatLine(Row{f[0], f[1], f[2], f[3], f[4]}), line);
    }
}

TEST(RecordingDocLine, Split)
{
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {"\"a,b\"", {"a,b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"a\"b,\"c", {"a\"b", "c"}},        // a quote opens only at a field's start; unclosed runs to the end
        {"\"a\"x\"y,z", {"ax\"y", "z"}},    // after the closing quote the field goes on to the comma
        {"a,b\r,c", {"a", "b"}},            // CR ends the last field
        {"\"a\r\nb\",c", {"a\r\nb", "c"}},  // but not inside quotes
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fields(c.line), c.fields) << c.line;

    std::vector<std::string> kept;
    EXPECT_EQ(recdoc::SplitLine("1,2,3,4,5,6,7", kept, 5), 7u);
    EXPECT_EQ(kept, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(RecordingDocLine, CameraKeyAndCuts)
{
    EXPECT_EQ(recdoc::CameraKey("0A0B0C0D0E0F", "10.0.0.5", "1"), "0A0B0C0D0E0F@1");
    EXPECT_EQ(recdoc::CameraKey("", "10.0.0.5", "01"), "10.0.0.5@01");
    EXPECT_EQ(recdoc::CameraKey("", "", "0"), "@0");
    EXPECT_EQ(recdoc::DropChars("Loc7", 3), "7");
    EXPECT_EQ(recdoc::DropChars("N'", 2), "");
    EXPECT_EQ(recdoc::DropChars("N", 2), "");
    EXPECT_EQ(recdoc::DropChars("\xc3\xa9\xc3\xa9Hall", 2), "Hall");
    EXPECT_EQ(recdoc::DocumentPath("D:\\Rec"), "D:\\Rec\\Recording Doc.csv");
    EXPECT_EQ(recdoc::DocumentPath(Repeat("x", 128)), Repeat("x", 128) + "\\Recording Doc.csv");
    EXPECT_EQ(recdoc::DocumentPath(Repeat("x", 129)), "");
    EXPECT_EQ(recdoc::DocumentPath(""), "");
}

TEST(RecordingDocParse, Documents)
{
    const std::string head = std::string(recdoc::kBom) + recdoc::kHeader + "\r\n";
    struct Case {
        std::string bytes;
        HxResult rc;
        size_t rows;
    } cases[] = {
        {"", HX_OK, 0},
        {head, HX_OK, 0},
        {recdoc::kHeader, HX_OK, 0},                      // a header without line end
        {head + "7-A,A,1.2.3.4,,1\r\n8-B,B,,M,2\r\n", HX_OK, 2},
        {head + "7-A,A,1.2.3.4,,1", HX_OK, 1},            // last line without line end
        {head + "7-A,A,1.2.3.4,,1\n8-B,B,,M,2\n", HX_OK, 2},
        {head + "7-A,A,1.2.3.4,,1,extra,more\r\n", HX_OK, 1},
        {head + "7-A,A,1.2.3.4,,1\r\n\r\n8-B,B,,M,2\r\n", HX_E_FAIL, 1},  // an empty line in the middle
        {head + "7-A,A,1.2.3.4,1\r\n", HX_E_FAIL, 0},
        {head + "\"7-A,A,1.2.3.4,,1\r\n", HX_E_FAIL, 0},  // a quote left open holds the rest of its line
        {head + std::string("7-A,A,\0,,1\r\n", 12), HX_OK, 1},
    };
    for (const auto& c : cases) {
        std::vector<Row> rows;
        EXPECT_EQ(recdoc::ParseDocument(c.bytes, rows), c.rc) << c.bytes;
        EXPECT_EQ(rows.size(), c.rows) << c.bytes;
    }
    std::vector<Row> rows;
    ASSERT_EQ(recdoc::ParseDocument(head + "\"7-A,1\",\"x\"\"y\",1.2.3.4,,01\r\n", rows), HX_OK);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recDir, "7-A,1");
    EXPECT_EQ(rows[0].camName, "x\"y");
    EXPECT_EQ(rows[0].ip, "1.2.3.4");
    EXPECT_EQ(rows[0].mac, "");
    EXPECT_EQ(rows[0].channel, "01");
}

TEST(RecordingDocFile, WriteReplacesAndReadsBack)
{
    hxtest::TempDir dir;
    const std::string path = dir.path() + recdoc::kFileName;  // the backslash becomes a slash
    const std::string text = std::string(recdoc::kHeader) + "\r\n7-A,A,1.2.3.4,,1\r\n";
    ASSERT_EQ(recdoc::WriteDocument(path, "old"), HX_OK);
    ASSERT_EQ(recdoc::WriteDocument(path, text), HX_OK);
    EXPECT_EQ(hxtest::ReadFile(dir.file("Recording Doc.csv")), recdoc::kBom + text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    std::vector<Row> rows;
    ASSERT_EQ(recdoc::ReadDocument(dir.path(), rows), HX_OK);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recDir, "7-A");

    // A link in the document's place is replaced by the document; the file it names stays.
    hxtest::TempDir other;
    std::filesystem::create_symlink(dir.file("Recording Doc.csv"), other.file("Recording Doc.csv"));
    ASSERT_EQ(recdoc::WriteDocument(other.path() + recdoc::kFileName, "new"), HX_OK);
    EXPECT_FALSE(std::filesystem::is_symlink(other.file("Recording Doc.csv")));
    EXPECT_EQ(hxtest::ReadFile(other.file("Recording Doc.csv")), std::string(recdoc::kBom) + "new");
    EXPECT_EQ(hxtest::ReadFile(dir.file("Recording Doc.csv")), recdoc::kBom + text);
}

TEST(RecordingDocFile, FailedWriteKeepsThePreviousDocument)
{
    hxtest::TempDir dir;
    const std::string path = dir.path() + recdoc::kFileName;
    ASSERT_EQ(recdoc::WriteDocument(path, "previous"), HX_OK);
    const std::string before = hxtest::ReadFile(dir.file("Recording Doc.csv"));

    // The disk fills half-way through: the file size limit makes the write fail after 4 KiB.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    HxResult rc = recdoc::WriteDocument(path, std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(rc, HX_E_FILE_NOTWRITABLE);
    EXPECT_EQ(hxtest::ReadFile(dir.file("Recording Doc.csv")), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no scratch left

    // A folder that cannot hold the document, and a folder in the document's place.
    dir.write("plain", "x");
    EXPECT_EQ(recdoc::WriteDocument(dir.file("plain") + recdoc::kFileName, "t"), HX_E_FILE_NOTWRITABLE);
    std::filesystem::create_directory(dir.file("d"));
    std::filesystem::create_directory(dir.file("d/Recording Doc.csv"));
    EXPECT_EQ(recdoc::WriteDocument(dir.file("d") + recdoc::kFileName, "t"), HX_E_FILE_NOTWRITABLE);
}

TEST(RecordingDocFile, UnreadableDocumentsAreRefused)
{
    hxtest::TempDir dir;
    for (const char* sub : {"missing", "fifo", "huge", "dir"})
        std::filesystem::create_directory(dir.file(sub));
    ASSERT_EQ(mkfifo(dir.file("fifo/Recording Doc.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("dir/Recording Doc.csv"));
    dir.write("huge/Recording Doc.csv", "");
    std::filesystem::resize_file(dir.file("huge/Recording Doc.csv"), recdoc::kMaxDocumentBytes + 1);
    for (const char* sub : {"missing", "fifo", "huge", "dir", "nowhere"}) {
        std::vector<Row> rows;
        EXPECT_EQ(recdoc::ReadDocument(dir.file(sub), rows), HX_E_FAIL) << sub;
        EXPECT_TRUE(rows.empty());
    }
}
