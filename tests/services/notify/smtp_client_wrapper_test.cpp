#include <halvexa/smtp_client_wrapper.h>

#include "smtp_peer.h"
#include "tls_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using QNTR::SMTPClientWrapper;

namespace {

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen());
    return out;
}

// Base64 in one line, from OpenSSL's encoder.
std::string base64Oracle(const hxtest::TempDir& dir, const std::string& bytes)
{
    dir.write("oracle.in", bytes);
    std::string out = hxtest::RunCommand("openssl base64 -A -in '" + dir.file("oracle.in") + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

SMTPClientWrapper minimalMail(int port)
{
    SMTPClientWrapper m;
    m.SetSMTPServer("127.0.0.1", port, 0, "", "");
    m.SetSender("", "station@example.com");
    m.SetRecipient("desk@example.com");
    m.SetMsg("<p>alarm</p>");
    return m;
}

TEST(SMTPClientWrapper, IncompleteMailIsRefusedBeforeAnyTransfer)
{
    struct Case {
        const char* server;
        const char* to;
        const char* msg;
        uint32_t code;
    } cases[] = {
        {"", "", "", 0x80580001},
        {"", "a@b.cc", "m", 0x80580001},
        {"127.0.0.1", "", "m", 0x80580003},
        {"127.0.0.1", ";;", "m", 0x80580003},
        {"127.0.0.1", "a@b.cc", "", 0x80580004},
    };
    for (const auto& c : cases) {
        SMTPClientWrapper m;
        m.SetSMTPServer(c.server, 1, 0, "", "");
        m.SetRecipient(c.to);
        m.SetCarbonCopy("cc@example.com");
        m.SetBcc("bcc@example.com");
        m.SetMsg(c.msg);
        EXPECT_EQ(static_cast<uint32_t>(m.Send()), c.code) << c.server << "|" << c.to << "|" << c.msg;
        EXPECT_EQ(m.LastError(), "");
    }
}

TEST(SMTPClientWrapper, DeliversHtmlImagesAndALargeAttachment)
{
    hxtest::LogCapture log;
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    hxtest::TempDir dir;
    const std::string html = "<html><body><p>Bewegung erkannt: Kamera 3 – Grüße, 守衛</p></body></html>";
    const std::string jpeg1 = randomBytes(30000, 1), jpeg2 = randomBytes(5, 2);
    const std::string attachment = randomBytes(5 * 1024 * 1024 + 17, 3);  // many 64 KiB chunks
    dir.write("clip.bin", attachment);

    SMTPClientWrapper m;
    m.SetSMTPServer("127.0.0.1", peer.port(), 0, "", "");
    m.SetSender("Station 7", "station7@example.com");
    m.SetRecipient("Guard Desk <desk@example.com>;oncall@example.org");
    m.SetCarbonCopy("Chief <chief@example.com>");
    m.SetBcc("audit@example.net");
    m.SetSubject("Motion on camera 3");
    m.SetMsg(html);
    m.SetBase64Images({base64Oracle(dir, jpeg1), base64Oracle(dir, jpeg2)});
    m.SetAttachedFiles({dir.file("clip.bin"), dir.file("missing.bin")});
    ASSERT_EQ(m.Send(), 0) << m.LastError();

    auto mail = peer.Received(1);
    ASSERT_TRUE(mail.present);
    EXPECT_EQ(mail.mailFrom, "station7@example.com");
    EXPECT_EQ(mail.rcpt, (std::vector<std::string>{"desk@example.com", "oncall@example.org", "chief@example.com",
                                                   "audit@example.net"}));
    EXPECT_EQ(mail.Header("To"), "Guard Desk<desk@example.com>,oncall@example.org");
    EXPECT_EQ(mail.Header("Cc"), "Chief<chief@example.com>");
    EXPECT_EQ(mail.Header("Bcc"), "");
    EXPECT_EQ(mail.Header("From"), "Station 7 <station7@example.com>");
    EXPECT_EQ(mail.Header("Subject"), "Motion on camera 3");
    EXPECT_EQ(mail.Header("Content-Type"), "multipart/mixed; boundary=QuentarBoundary");
    EXPECT_TRUE(mail.multipart);
    // The end of upload that follows the closing boundary arrives as a lone "." line.
    EXPECT_EQ(mail.epilogue, "'.\\r\\n'");

    ASSERT_EQ(mail.parts.size(), 4u);
    EXPECT_EQ(mail.parts[0].type, "text/html");
    EXPECT_EQ(mail.parts[0].bytes, html);
    EXPECT_EQ(mail.parts[1].type, "image/jpeg");
    EXPECT_EQ(mail.parts[1].filename, "image1.jpg");
    EXPECT_TRUE(mail.parts[1].bytes == jpeg1);
    EXPECT_EQ(mail.parts[2].filename, "image2.jpg");
    EXPECT_TRUE(mail.parts[2].bytes == jpeg2);
    EXPECT_EQ(mail.parts[3].type, "application/octet-stream");
    EXPECT_EQ(mail.parts[3].filename, "clip.bin");
    EXPECT_TRUE(mail.parts[3].bytes == attachment) << "attachment differs, " << mail.parts[3].bytes.size() << " bytes";
    EXPECT_EQ(log.host.Count("attached file not found: " + dir.file("missing.bin")), 1u);
}

TEST(SMTPClientWrapper, CopiesAreIndependent)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    SMTPClientWrapper original = minimalMail(peer.port());
    SMTPClientWrapper copy(original);
    SMTPClientWrapper assigned;
    assigned = original;
    assigned = assigned;
    original.SetRecipient("other@example.com");
    original.SetSMTPServer("", 0, 0, "", "");
    ASSERT_EQ(copy.Send(), 0) << copy.LastError();
    ASSERT_EQ(assigned.Send(), 0) << assigned.LastError();
    EXPECT_EQ(peer.Received(1).rcpt, std::vector<std::string>{"desk@example.com"});
    EXPECT_EQ(peer.Received(2).rcpt, std::vector<std::string>{"desk@example.com"});
    EXPECT_EQ(static_cast<uint32_t>(original.Send()), 0x80580001u);
}

TEST(SMTPClientWrapper, AuthenticatesOnlyWithCredentials)
{
    hxtest::SmtpPeer peer({"--auth-user", "station7", "--auth-password", "s3cret"});
    ASSERT_TRUE(peer.ready());

    SMTPClientWrapper m = minimalMail(peer.port());
    m.SetSMTPServer("127.0.0.1", peer.port(), 0, "station7", "wrong");
    EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580006u);
    EXPECT_EQ(m.LastError(), "Login denied");
    EXPECT_EQ(peer.ReceivedCount(), 0);

    m.SetSMTPServer("127.0.0.1", peer.port(), 0, "station7", "");
    EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580006u) << "a user alone still logs in, with an empty password";

    m.SetSMTPServer("127.0.0.1", peer.port(), 0, "station7", "s3cret");
    ASSERT_EQ(m.Send(), 0) << m.LastError();
    EXPECT_EQ(peer.Received(1).auth, "station7");

    m.SetSMTPServer("127.0.0.1", peer.port(), 0, "", "");
    ASSERT_EQ(m.Send(), 0) << m.LastError();
    EXPECT_EQ(peer.Received(2).auth, "-") << "no credentials, no AUTH";
}

TEST(SMTPClientWrapper, UntrustedCertificateIsRefusedAndNothingDelivered)
{
    hxtest::TempDir dir;
    auto tls = hxtest::MakeTlsFiles(dir);
    ASSERT_TRUE(tls.ok);
    hxtest::SmtpPeer peer({"--tls-cert", tls.serverCert, "--tls-key", tls.serverKey});
    ASSERT_TRUE(peer.ready());
    SMTPClientWrapper m = minimalMail(peer.port());
    m.SetSMTPServer("127.0.0.1", peer.port(), 1, "", "");
    EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580005u);
    EXPECT_NE(m.LastError().find("SSL"), std::string::npos) << m.LastError();
    EXPECT_EQ(peer.ReceivedCount(), 0);
}

TEST(SMTPClientWrapper, TlsRequiredButNotOffered)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    SMTPClientWrapper m = minimalMail(peer.port());
    m.SetSMTPServer("127.0.0.1", peer.port(), 1, "", "");
    EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580007u);
    EXPECT_FALSE(m.LastError().empty());
    EXPECT_EQ(peer.ReceivedCount(), 0);
}

// A list piece that is no mailbox (an angle bracket out of place makes one) stays in the list as
// the parsing keeps it, but the mail never reaches the server half-addressed; nor does a mail
// whose sender is not one mailbox.
TEST(SMTPClientWrapper, MalformedAddressesNeverReachTheServer)
{
    hxtest::SmtpPeer peer;
    ASSERT_TRUE(peer.ready());
    for (const char* to : {"not an address", "desk@example.com;not an address", "Desk <desk@example.com",
                           "desk@example.com>", "Desk <desk@example.com> <oncall@example.org>"}) {
        SMTPClientWrapper m = minimalMail(peer.port());
        m.SetRecipient(to);
        EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580009u) << to;
        EXPECT_EQ(m.LastError(), "recipient without an address") << to;
    }
    SMTPClientWrapper m = minimalMail(peer.port());
    m.SetBcc("hidden");
    EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x80580009u);
    // No sender is no null path of a bounce either.
    for (const char* sender : {"", "Station 7 <station7@example.com>", "station 7@example.com"}) {
        SMTPClientWrapper m = minimalMail(peer.port());
        m.SetSender("Station 7", sender);
        EXPECT_EQ(static_cast<uint32_t>(m.Send()), 0x8058000Au) << sender;
    }
    EXPECT_EQ(peer.ReceivedCount(), 0);
}

TEST(SMTPClientWrapper, ClosedPortAndStalledServer)
{
    hxtest::EtcDir etc;
    etc.write("mail.conf", "[smtp]\nconnect_timeout = 2\nstall_timeout = 2\n");

    SMTPClientWrapper closed = minimalMail(hxtest::FreePort());
    EXPECT_EQ(static_cast<uint32_t>(closed.Send()), 0x80580005u);
    EXPECT_FALSE(closed.LastError().empty());

    hxtest::SilentSmtpPeer peer("ehlo");
    ASSERT_TRUE(peer.ready());
    SMTPClientWrapper stalled = minimalMail(peer.port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(static_cast<uint32_t>(stalled.Send()), 0x8058000Bu);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(stalled.LastError(), "Timeout was reached");
}

}  // namespace
