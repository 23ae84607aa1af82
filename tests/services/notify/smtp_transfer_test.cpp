#include <halvexa/smtp_transfer.h>

#include "services/notify/smtp_payload.h"
#include "smtp_peer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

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
    EXPECT_FALSE(Smtp_HasLineBreak("a@b.c"));
    EXPECT_TRUE(Smtp_HasLineBreak("a@b.c\r\nRCPT TO:<x@y.z>"));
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

    MailMessage bad = sampleMessage();
    bad.from.address = "sender@example.com>\r\nRCPT TO:<thief@example.com";
    std::string err;
    EXPECT_EQ(static_cast<uint32_t>(sendTo(peer.port(), bad, &err)), 0x8058000Au);
    EXPECT_NE(err.find("line break"), std::string::npos) << err;
    bad = sampleMessage();
    bad.bcc[0].address = "h@example.com>\r\nRCPT TO:<thief@example.com";
    EXPECT_EQ(static_cast<uint32_t>(sendTo(peer.port(), bad, &err)), 0x80580009u);
    EXPECT_EQ(peer.ReceivedCount(), 1);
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

TEST(SmtpTransfer, StalledServerTimesOutWithinTheBound)
{
    // Silent after the greeting; or silent after taking a message of several chunks.
    for (bool inData : {false, true}) {
        std::vector<std::string> args = {"--stall"};
        if (inData)
            args.push_back("--stall-in-data");
        hxtest::SmtpPeer peer(args);
        ASSERT_TRUE(peer.ready());
        MailMessage m = sampleMessage();
        m.body = std::string(300000, 'b');
        auto start = std::chrono::steady_clock::now();
        std::string err;
        EXPECT_EQ(static_cast<uint32_t>(sendTo(peer.port(), m, &err, 2)), 0x8058000Bu) << "in data " << inData;
        // One bound, not two: a server silent after DATA is not asked for QUIT and waited for again.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500)) << "in data " << inData;
        EXPECT_EQ(err, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    }
}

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
