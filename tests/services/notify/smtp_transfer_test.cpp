#include <halvexa/smtp_transfer.h>

#include "services/notify/smtp_payload.h"
#include "smtp_peer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using QNTR::MailAddress;
using QNTR::MailMessage;
using QNTR::SmtpTransfer;

namespace {

TEST(SmtpPayload, CutsTextIntoWholeChunks)
{
    struct Case {
        size_t length;
        std::vector<size_t> chunks;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {65535, {65535}},
        {65536, {65535, 1}},
        {3 * 65535 + 7, {65535, 65535, 65535, 7}},
    };
    for (const auto& c : cases) {
        std::deque<std::string> queue;
        std::string text(c.length, 'x');
        SmtpPayload_Append(queue, text);
        std::vector<size_t> got;
        std::string joined;
        for (const auto& chunk : queue) {
            got.push_back(chunk.size());
            joined += chunk;
        }
        EXPECT_EQ(got, c.chunks) << "length " << c.length;
        EXPECT_EQ(joined, text);
    }
}

TEST(SmtpPayload, ReadHandsOverOneWholeChunkPerCall)
{
    std::deque<std::string> queue = {"first", std::string("ab\0cd", 5), "toolarge", "", "after"};
    char buf[6] = {};
    EXPECT_EQ(SmtpPayload_Read(buf, 1, sizeof buf, &queue), 5u);
    EXPECT_EQ(std::string(buf, 5), "first");
    EXPECT_EQ(SmtpPayload_Read(buf, 2, 3, &queue), 2u) << "a chunk ends at its first zero byte";
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_EQ(SmtpPayload_Read(buf, 1, sizeof buf, &queue), size_t(CURL_READFUNC_ABORT));
    EXPECT_EQ(queue.front(), "") << "the oversized chunk is dropped";
    EXPECT_EQ(SmtpPayload_Read(buf, 1, sizeof buf, &queue), 0u) << "an empty chunk ends the upload";
    EXPECT_EQ(queue.size(), 1u);
    queue.clear();
    EXPECT_EQ(SmtpPayload_Read(buf, 1, sizeof buf, &queue), 0u);
    EXPECT_EQ(SmtpPayload_Read(buf, 1, sizeof buf, nullptr), 0u);
}

TEST(SmtpTransferResult, MapsEveryNamedCurlResult)
{
    struct Case {
        CURLcode curl;
        uint32_t code;
    } cases[] = {
        {CURLE_OK, 0},
        {CURLE_LOGIN_DENIED, 0x80580006},
        {CURLE_COULDNT_RESOLVE_HOST, 0x80580007},
        {CURLE_USE_SSL_FAILED, 0x80580007},
        {CURLE_OPERATION_TIMEDOUT, 0x8058000B},
        {CURLE_COULDNT_CONNECT, 0x80580005},
        {CURLE_ABORTED_BY_CALLBACK, 0x80580005},
        {CURLE_READ_ERROR, 0x80580005},
        {CURLE_PEER_FAILED_VERIFICATION, 0x80580005},
        {CURLE_SEND_ERROR, 0x80580005},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(SmtpTransfer_MapResult(c.curl)), c.code) << "CURLcode " << c.curl;
}

TEST(SmtpHeaderText, TurnsEveryLineBreakRunIntoOneBlank)
{
    EXPECT_EQ(Smtp_HeaderText("plain"), "plain");
    EXPECT_EQ(Smtp_HeaderText("a\r\nBcc: x@y.z"), "a Bcc: x@y.z");
    EXPECT_EQ(Smtp_HeaderText("\na\rb\n\n"), " a b ");
}

MailMessage sampleMessage()
{
    MailMessage m;
    m.to = {{"to1@example.com", ""}, {"to2@example.com", "Two"}};
    m.cc = {{"cc@example.com", "Carbon Copy"}};
    m.bcc = {{"hidden@example.com", ""}};
    m.from = {"sender@example.com", "Station 7"};
    m.subject = "Motion on camera 3";
    m.body = "hello\r\n.line with a dot\r\nend";
    return m;
}

HxResult sendTo(int port, const MailMessage& m, std::string* lastError = nullptr, long timeout = 0)
{
    SmtpTransfer t;
    if (timeout)
        t.SetTimeouts(timeout, timeout);
    t.SetServer("127.0.0.1", static_cast<uint16_t>(port), "", "");
    HxResult rc = t.Send(m);
    if (lastError)
        *lastError = t.LastError();
    t.Close();
    return rc;
}

TEST(SmtpTransfer, DeliversEnvelopeHeaderLinesAndBody)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    std::string err;
    ASSERT_EQ(sendTo(peer.port(), sampleMessage(), &err), 0) << err;

    auto mail = peer.Received(1);
    ASSERT_TRUE(mail.present);
    EXPECT_EQ(mail.mailFrom, "sender@example.com");
    EXPECT_EQ(mail.rcpt, (std::vector<std::string>{"to1@example.com", "to2@example.com", "cc@example.com",
                                                   "hidden@example.com"}));
    EXPECT_EQ(mail.auth, "-");
    // The whole header block as written; the server unstuffs the dot line itself.
    EXPECT_EQ(mail.raw,
              "To:to1@example.com,Two<to2@example.com>\r\n"
              "Cc:Carbon Copy<cc@example.com>\r\n"
              "Bcc:\r\n"
              "From: Station 7 <sender@example.com>\r\n"
              "Subject: Motion on camera 3\r\n"
              "\r\n"
              "hello\r\n.line with a dot\r\nend\r\n.\r\n");
}

TEST(SmtpTransfer, WritesMimeLinesOnlyWithContentTypeAndBareSender)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    MailMessage m;
    m.to = {{"a@example.com", ""}};
    m.from = {"s@example.com", ""};
    m.contentType = "text/plain";
    m.body = "x";
    ASSERT_EQ(sendTo(peer.port(), m), 0);
    EXPECT_EQ(peer.Received(1).raw,
              "To:a@example.com\r\nCc:\r\nBcc:\r\nFrom: s@example.com\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain\r\nSubject: \r\n\r\nx\r\n.\r\n");
}

TEST(SmtpTransfer, LineBreaksCannotAddHeadersOrCommands)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());

    MailMessage m = sampleMessage();
    m.subject = "alarm\r\nBcc: thief@example.com";
    m.from.name = "Station\r\nX-Injected: 1";
    m.to[1].name = "Two\nReply-To: thief@example.com";
    ASSERT_EQ(sendTo(peer.port(), m), 0);
    auto mail = peer.Received(1);
    EXPECT_EQ(mail.Header("Subject"), "alarm Bcc: thief@example.com");
    EXPECT_EQ(mail.Header("From"), "Station X-Injected: 1 <sender@example.com>");
    EXPECT_EQ(mail.Header("X-Injected"), "<none>");
    EXPECT_EQ(mail.Header("Reply-To"), "<none>");
    EXPECT_EQ(mail.Header("Bcc"), "");
}

// A mailbox that would make a malformed envelope stops the mail before it connects: on a closed
// port the refusal, not the connection failure, is what comes back.
TEST(SmtpTransfer, MalformedMailboxesAreRefusedBeforeAnyTraffic)
{
    const std::string sender = "sender address ", recipient = "recipient address ";
    const std::string brackets = "holds an angle bracket or a control character";
    const std::string blanks = "holds white space, an angle bracket or a control character";
    struct Case {
        bool isSender;
        std::string address;
        uint32_t code;
        std::string error;
    } cases[] = {
        {true, "", 0x8058000A, sender + "is empty"},
        {true, "a b@example.com", 0x8058000A, sender + blanks},
        {true, " sender@example.com", 0x8058000A, sender + blanks},
        {true, "<sender@example.com>", 0x8058000A, sender + blanks},
        {true, "sender@example.com>\r\nRCPT TO:<thief@example.com", 0x8058000A, sender + blanks},
        {true, "sender@example.com\t", 0x8058000A, sender + blanks},
        {true, std::string("sender@example.com\0x", 20), 0x8058000A, sender + blanks},
        {true, std::string(243, 's') + "@example.com", 0x8058000A, sender + "is longer than 254 characters"},
        {false, "h@example.com>\r\nRCPT TO:<thief@example.com", 0x80580009, recipient + brackets},
        {false, "Desk <desk@example.com", 0x80580009, recipient + brackets},
        {false, "desk@example.com>", 0x80580009, recipient + brackets},
        {false, std::string(243, 'r') + "@example.com", 0x80580009, recipient + "is longer than 254 characters"},
    };
    int port = hxtest::FreePort();
    for (const auto& c : cases) {
        MailMessage m = sampleMessage();
        (c.isSender ? m.from : m.cc[0]).address = c.address;
        std::string err;
        EXPECT_EQ(static_cast<uint32_t>(sendTo(port, m, &err)), c.code) << c.address;
        EXPECT_EQ(err, c.error) << c.address;
    }
}

// A content type goes out as it is, folded at its blanks only: one that cannot fold into lines
// a server takes stops the mail before it connects.
TEST(SmtpTransfer, ContentTypeThatCannotFoldIsRefused)
{
    MailMessage m = sampleMessage();
    m.contentType = "multipart/mixed; boundary=" + std::string(1000, 'b');
    std::string err;
    EXPECT_EQ(static_cast<uint32_t>(sendTo(hxtest::FreePort(), m, &err)), 0x80580008u);
    EXPECT_EQ(err, "Content-Type line longer than 998 characters");
}

// The longest mailboxes that a path holds, and mailboxes without a domain, still go out.
TEST(SmtpTransfer, MailboxesAtTheBoundsAreDelivered)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    MailMessage m = sampleMessage();
    m.from.address = std::string(64, 's') + "@" + std::string(189, 'e');
    m.to = {{std::string(64, 'r') + "@" + std::string(189, 'e'), "Far"}, {"desk", ""}};
    m.cc.clear();
    m.bcc.clear();
    ASSERT_EQ(m.from.address.size(), 254u);
    std::string err;
    ASSERT_EQ(sendTo(peer.port(), m, &err), 0) << err;
    auto mail = peer.Received(1);
    EXPECT_EQ(mail.mailFrom, m.from.address);
    EXPECT_EQ(mail.rcpt, (std::vector<std::string>{m.to[0].address, "desk"}));
}

std::vector<MailAddress> recipients(const std::string& prefix, int n)
{
    std::vector<MailAddress> out;
    for (int i = 0; i < n; ++i)
        out.push_back({prefix + std::to_string(i) + "@example.com", i % 2 ? "" : "Guard " + prefix + " " + std::to_string(i)});
    return out;
}

// piece repeated up to the given number of characters (UTF-8 sequences count as one).
std::string characters(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t n = 0, at = 0; n < count; ++n) {
        size_t len = 1;
        while (at + len < piece.size() && (static_cast<unsigned char>(piece[at + len]) & 0xC0) == 0x80)
            ++len;
        out.append(piece, at, len);
        at = (at + len) % piece.size();
    }
    return out;
}

std::vector<hxtest::SmtpPeer::Mail::Address> asReceived(const char* field, const std::vector<MailAddress>& list)
{
    std::vector<hxtest::SmtpPeer::Mail::Address> out;
    for (const auto& a : list)
        out.push_back({field, a.name, a.address});
    return out;
}

// Long header fields arrive whole at a server that refuses lines over 1000 characters, and a
// reader gets every address and text back as it was given: no line over 78 characters, since
// every one of these has room to fold.
TEST(SmtpTransfer, LongHeaderFieldsAreFoldedAndReadBackWhole)
{
    const std::string umlauts = "Gr\xC3\xBC\xC3\x9F" "e \xC3\xBC" "ber Kamera 3 \xE2\x80\x93 \xE5\xAE\x88\xE8\xA1\x9B ";
    struct Case {
        const char* what;
        int recipients;
        std::string subject;
        std::string senderName;
        std::vector<MailAddress> extraTo;
    } cases[] = {
        {"200 recipients in every list", 200, "Motion on camera 3", "Station 7", {}},
        {"ASCII subject", 1, characters("Motion on camera 17. ", 2000), "", {}},
        {"ASCII subject of one word", 1, std::string(2000, 'x'), "", {}},
        {"UTF-8 subject", 1, characters(umlauts, 2000), "", {}},
        {"UTF-8 subject of one word", 1, characters("\xE5\xAE\x88\xE8\xA1\x9B\xF0\x9F\x98\x80", 2000), "", {}},
        {"long names", 3, "x", characters("Station 7 of the north gate ", 1500),
         {{"long@example.com", characters(umlauts, 300)},
          {"word@example.com", std::string(100, 'w')},
          {"mixed@example.com", "Desk =?not encoded?= " + std::string(90, 'y') + " end"}}},
    };
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage m;
        m.to = recipients("to", c.recipients);
        m.to.insert(m.to.end(), c.extraTo.begin(), c.extraTo.end());
        m.cc = recipients("cc", c.recipients);
        m.bcc = recipients("bcc", c.recipients);
        m.from = {"station7@example.com", c.senderName};
        m.subject = c.subject;
        m.contentType = "text/plain";
        m.body = "x";
        std::string err;
        ASSERT_EQ(sendTo(peer.port(), m, &err), 0) << err;
        auto mail = peer.Received(++n);
        ASSERT_TRUE(mail.present);

        std::string head = mail.raw.substr(0, mail.raw.find("\r\n\r\n") + 2);
        for (size_t at = 0, end; at < head.size(); at = end + 2) {
            end = head.find("\r\n", at);
            EXPECT_LE(end - at, 78u) << head.substr(at, end - at);
        }
        std::vector<std::string> envelope;
        for (const auto* list : {&m.to, &m.cc, &m.bcc})
            for (const auto& a : *list)
                envelope.push_back(a.address);
        EXPECT_EQ(mail.rcpt, envelope);
        auto expected = asReceived("To", m.to);
        for (const auto& a : asReceived("Cc", m.cc))
            expected.push_back(a);
        expected.push_back({"From", c.senderName, "station7@example.com"});
        EXPECT_TRUE(mail.addresses == expected);
        EXPECT_EQ(mail.Header("Bcc"), "");
        EXPECT_EQ(mail.Decoded("Subject"), c.subject);
        EXPECT_EQ(mail.Header("Content-Type"), "text/plain");
        EXPECT_EQ(mail.defects, std::vector<std::string>{});
    }
}

// A recipient entry without an address (a list piece that was no mailbox) stops the mail before
// the connection: on a closed port the refusal, not the connection failure, is what comes back.
TEST(SmtpTransfer, RecipientWithoutAddressIsRefusedBeforeAnyTraffic)
{
    int port = hxtest::FreePort();
    for (std::vector<MailAddress> MailMessage::*list : {&MailMessage::to, &MailMessage::cc, &MailMessage::bcc}) {
        MailMessage m = sampleMessage();
        (m.*list).push_back({"", "Nobody"});
        std::string err;
        EXPECT_EQ(static_cast<uint32_t>(sendTo(port, m, &err)), 0x80580009u);
        EXPECT_EQ(err, "recipient without an address");
    }
}

TEST(SmtpTransfer, ClosedPortIsATransferFailure)
{
    int port = hxtest::FreePort();
    std::string err;
    EXPECT_EQ(static_cast<uint32_t>(sendTo(port, sampleMessage(), &err)), 0x80580005u);
    EXPECT_EQ(err, curl_easy_strerror(CURLE_COULDNT_CONNECT));
}

// A server that falls silent at any phase of the dialogue is given up within the stall time
// (an upload is looked at about once a second, so a second more there), and nothing more is said
// to it: no QUIT follows into the silence. The connection phase has a longer bound of its own
// here, so that the stall time is what ends its waits too.
struct SilentPhase {
    const char* phase;
    bool tls;
    bool login;
    size_t bodyBytes;
    uint32_t code;
    bool taken;  // the server took the whole message
};

void PrintTo(const SilentPhase& c, std::ostream* out) { *out << c.phase; }

class SmtpSilentServer : public ::testing::TestWithParam<SilentPhase> {};

TEST_P(SmtpSilentServer, IsGivenUpWithinTheStallTimeWithoutAGoodbye)
{
    constexpr long kStall = 4;
    const SilentPhase& c = GetParam();
    hxtest::SilentSmtpPeer peer(c.phase);
    ASSERT_TRUE(peer.ready());
    MailMessage m = sampleMessage();
    m.body = std::string(c.bodyBytes, 'b');

    SmtpTransfer t;
    t.SetUseTLS(c.tls);
    t.SetTimeouts(30, kStall);
    t.SetServer("127.0.0.1", static_cast<uint16_t>(peer.port()), c.login ? "station7" : "", c.login ? "s3cret" : "");
    auto start = std::chrono::steady_clock::now();
    HxResult rc = t.Send(m);
    t.Close();
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(static_cast<uint32_t>(rc), c.code) << t.LastError();
    if (c.code) {
        EXPECT_EQ(t.LastError(), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    }
    // Twice the stall time is what a goodbye into the silence costs; a busy machine adds less.
    EXPECT_GE(took, std::chrono::milliseconds(kStall * 1000 - 100));
    EXPECT_LT(took, std::chrono::milliseconds(kStall * 1000 + 2500));
    std::vector<std::string> log = peer.Log();
    std::string last = log.empty() ? "" : log.back();
    EXPECT_TRUE(std::find(log.begin(), log.end(), "QUIT") == log.end() || std::string(c.phase) == "quit")
        << "QUIT after the silence; last line " << last;
    EXPECT_EQ(std::count(log.begin(), log.end(), "message"), c.taken ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Phase, SmtpSilentServer,
                         ::testing::Values(SilentPhase{"greeting", false, false, 10, 0x8058000B, false},
                                           SilentPhase{"ehlo", false, false, 10, 0x8058000B, false},
                                           SilentPhase{"starttls", true, false, 10, 0x8058000B, false},
                                           SilentPhase{"auth", false, true, 10, 0x8058000B, false},
                                           SilentPhase{"mail", false, false, 10, 0x8058000B, false},
                                           SilentPhase{"rcpt", false, false, 10, 0x8058000B, false},
                                           SilentPhase{"data", false, false, 10, 0x8058000B, false},
                                           SilentPhase{"upload", false, false, 16 << 20, 0x8058000B, false},
                                           SilentPhase{"dot", false, false, 300000, 0x8058000B, true},
                                           SilentPhase{"quit", false, false, 10, 0, true}),
                         [](const ::testing::TestParamInfo<SilentPhase>& info) { return info.param.phase; });

TEST(SmtpTransfer, CloseReleasesOnceAndSendAfterCloseFails)
{
    SmtpTransfer t;
    t.SetServer("127.0.0.1", 25, "u", "");
    t.Close();
    t.Close();
    EXPECT_EQ(static_cast<uint32_t>(t.Send(sampleMessage())), 0x80580005u);
    EXPECT_FALSE(t.LastError().empty());
}

}  // namespace
