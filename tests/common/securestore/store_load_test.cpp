#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "common/securestore/store_tlv.h"
#include "store_fixture.h"

using namespace sstest;
using hx::secrsav::Tlv;
using hx::secrsav::TlvReader;
using hx::secrsav::TlvWriter;

namespace {

std::string tlv(uint8_t tag, const std::string& value)
{
    TlvWriter w;
    w.Put(tag, value.data(), value.size());
    return std::string(w.Bytes().begin(), w.Bytes().end());
}

std::string account(const std::string& name, const std::string& rights = std::string(reinterpret_cast<const char*>(kFull), 16))
{
    return tlv(2, tlv(3, name) + tlv(4, std::string(32, 's')) + tlv(5, std::string(32, 'd')) +
                      tlv(6, std::string(32, 'm')) + tlv(7, std::string(64, 'x')) + tlv(11, rights));
}

std::string info()
{
    return tlv(13, tlv(14, "n") + tlv(15, "t") + tlv(16, "\x50") + tlv(3, "u") + tlv(7, ""));
}

std::string u32(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// An attribute record whose field of tag `emptyTag` is written empty.
std::string record(const std::string& name, uint8_t emptyTag)
{
    const uint8_t order[] = {35, 36, 37, 38, 39, 40, 41, 48, 49, 52, 53, 54, 55, 56, 57, 64, 65, 58, 59, 60, 61, 62,
                             68, 66, 67, 69, 70, 80, 71, 72, 73, 81};
    std::string fields = tlv(34, name);
    for (uint8_t tag : order) {
        bool text = tag == 40 || tag == 68 || tag == 72 || tag == 73 || tag == 81;
        fields += tlv(tag, tag == emptyTag ? "" : text ? "txt" : u32(tag));
    }
    return tlv(33, fields);
}

// The "server" account of a store file as written, whole: the one account whose secret a store
// cannot be opened without.
std::string serverAccount(const std::string& stored)
{
    std::string plain = stored.substr(3);
    for (char& c : plain)
        c = static_cast<char>(c ^ stored[2]);
    TlvReader sections(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    for (Tlv section; sections.Next(section) == 0;) {
        if (section.tag != 12)
            continue;
        TlvReader accounts(section.value, section.length);
        for (Tlv a; accounts.Next(a) == 0;) {
            Tlv name;
            TlvReader(a.value, a.length).Next(name);
            if (std::string(reinterpret_cast<const char*>(name.value), name.length) == "server")
                return tlv(2, std::string(reinterpret_cast<const char*>(a.value), a.length));
        }
    }
    return "";
}

std::string file(const std::string& sections, uint8_t mask = 0x5a, uint8_t version = 1)
{
    std::string out{char(version), 1, char(mask)};
    for (char c : sections)
        out += char(c ^ mask);
    return out;
}

}  // namespace

TEST(StoreTlv, LengthsAreShortestBigEndian)
{
    struct Case {
        size_t length;
        std::string header;
    } cases[] = {
        {0, std::string("\x07\x00", 2)},
        {127, "\x07\x7f"},
        {128, "\x07\x81\x80"},
        {200, "\x07\x81\xc8"},
        {300, "\x07\x82\x01\x2c"},
        {70000, "\x07\x83\x01\x11\x70"},
    };
    for (const auto& c : cases) {
        std::string item = tlv(7, std::string(c.length, 'v'));
        EXPECT_EQ(item.substr(0, c.header.size()), c.header) << c.length;
        TlvReader r(reinterpret_cast<const uint8_t*>(item.data()), item.size());
        Tlv t;
        ASSERT_EQ(r.Next(t), 0) << c.length;
        EXPECT_EQ(t.length, c.length);
        EXPECT_TRUE(r.AtEnd());
        // Every shorter cut of the item is refused, never read past.
        for (size_t cut = 0; cut < item.size(); cut += 1 + item.size() / 50) {
            TlvReader shorter(reinterpret_cast<const uint8_t*>(item.data()), cut);
            EXPECT_EQ(shorter.Next(t), HX_E_SECRSAV_FIELD) << c.length << " cut " << cut;
        }
    }
    const char* bad[] = {"\x07\x80", "\x07\x84\x00\x00\x00\x01x"};
    for (const char* b : bad) {
        TlvReader r(reinterpret_cast<const uint8_t*>(b), std::strlen(b) + (b[1] == '\x80' ? 0 : 1));
        Tlv t;
        EXPECT_EQ(r.Next(t), HX_E_SECRSAV_FIELD);
    }
}

TEST_F(StoreTest, CorruptStoreFilesAreRefused)
{
    CreateStore();
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    const std::string server = serverAccount(hxtest::ReadFile(store()));
    ASSERT_FALSE(server.empty());
    const std::string accounts = tlv(12, server + account("admin"));
    struct Case {
        const char* what;
        std::string bytes;
        HxResult rc;
    } cases[] = {
        {"well formed", file(accounts + info()), 0},
        {"unknown section skipped", file(accounts + tlv(99, "future") + info()), 0},
        {"other mask", file(accounts + info(), 0xfe), 0},
        {"version 2", file(accounts + info(), 0x5a, 2), HX_E_SECRSAV_VERSION},
        {"header only", file(""), HX_E_SECRSAV_NOACCOUNT},
        {"two bytes", std::string("\x01\x01", 2), HX_E_SECRSAV_FIELD},
        {"no server account", file(tlv(12, account("admin")) + info()), HX_E_SECRSAV_NOACCOUNT},
        {"server of another identity", file(tlv(12, account("server") + account("admin")) + info()),
         HX_E_SECRSAV_MISMATCH},
        {"account section ends at an empty field", file(tlv(12, server + tlv(2, tlv(3, ""))) + info()), 0},
        {"account field out of order", file(tlv(12, account("server") + tlv(2, tlv(4, "x"))) + info()),
         HX_E_SECRSAV_FIELD},
        {"account name too long", file(tlv(12, account("server") + account(std::string(65, 'n'))) + info()),
         HX_E_SECRSAV_FIELD},
        {"rights blob malformed", file(tlv(12, account("server", "\x05\x01\x01")) + info()), HX_E_SECRSAV_RIGHTS},
        {"node with empty secret", file(accounts + tlv(10, tlv(9, tlv(8, "N_1") + tlv(3, "u") + tlv(7, ""))) + info()),
         HX_E_SECRSAV_BADNODE},
        {"node with empty name", file(accounts + tlv(10, tlv(9, tlv(8, "") + tlv(3, "u") + tlv(7, "s"))) + info()),
         HX_E_SECRSAV_BADNODE},
        {"node cut short", file(accounts + tlv(10, tlv(9, tlv(8, "N_1"))) + info()), HX_E_SECRSAV_FIELD},
        {"record complete", file(accounts + tlv(32, record("r1", 0)) + info()), 0},
        {"record optional field empty", file(accounts + tlv(42, record("r1", 53)) + info()), 0},
        {"record required field empty", file(accounts + tlv(32, record("r1", 41)) + info()), HX_E_SECRSAV_BADRECORD},
        {"record without name", file(accounts + tlv(32, record("", 0)) + info()), HX_E_SECRSAV_BADRECORD},
        {"section longer than the file", file(accounts + info()).substr(0, 60), HX_E_SECRSAV_FIELD},
        {"info text too long", file(accounts + tlv(13, tlv(14, "n") + tlv(15, std::string(257, 't')))),
         HX_E_SECRSAV_FIELD},
        {"duplicate account", file(tlv(12, account("server") + account("server")) + info()), HX_E_HASH_EXISTS},
    };
    for (const auto& c : cases) {
        // The backup holds the same bytes, so that open reports what the file holds.
        std::ofstream(store(), std::ios::binary | std::ios::trunc) << c.bytes;
        std::ofstream(backup(), std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(OpenExisting(&s), c.rc) << c.what;
        EXPECT_EQ(s != nullptr, c.rc == 0) << c.what;
        if (s)
            SecrSav_DoOper(eSecrSavOper_Close, &s);
    }
}

// A process that saves again and again while another loads never shows the loader a half-written
// file: every open succeeds and sees one of the saved states.
TEST_F(StoreTest, ConcurrentSaveAndLoadAcrossProcesses)
{
    CreateStore();
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    pid_t pid = fork();
    if (pid == 0) {
        SecrSavStore* w = nullptr;
        int bad = OpenExisting(&w) != 0;
        for (int i = 0; i < 40 && !bad; ++i) {
            SecrSavNode n = sstest::Node(("N_" + std::to_string(i)).c_str(), "u", std::string(40, 'p'));
            bad |= SecrSav_DoOper(eSecrSavOper_AddNode, w, &n) != 0;
            bad |= SecrSav_DoOper(eSecrSavOper_Save, w) != 0;
        }
        SecrSav_DoOper(eSecrSavOper_Close, &w);
        _exit(bad);
    }
    int failures = 0;
    for (int i = 0; i < 60; ++i) {
        SecrSavStore* r = nullptr;
        if (OpenExisting(&r) != 0)
            ++failures;
        SecrSav_DoOper(eSecrSavOper_Close, &r);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(OpenExisting(&s), 0);
    uint32_t nodes = 0;
    SecrSav_DoOper(eSecrSavOper_GetNodeCount, s, &nodes);
    EXPECT_EQ(nodes, 40u);
}
