// The reference host's mail subcommand, end to end against the SMTP peer.
#include "smtp_peer.h"
#include "tls_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a shell command line. extra is appended unquoted, so callers can add options as well as
// redirections, and must quote whatever needs it.
std::string hostMail(int port, const std::string& extra)
{
    return std::string(HALVEXA_HOST_EXE) + " mail --server 127.0.0.1 --port " + std::to_string(port) +
           " --sender station7@example.com --sender-name 'Station 7' --to desk@example.com --subject Test " + extra;
}

TEST(HostMail, SendsImageAndAttachmentWithPasswordFromStdin)
{
    // The password holds a blank, so a reader that stopped at white space would fail to log in.
    hxtest::SmtpPeer peer({"--auth-user", "station7", "--auth-password", "pa ss"});
    ASSERT_TRUE(peer.ready());
    hxtest::TempDir dir;
    dir.write("msg.html", "<p>Motion</p>");
    dir.write("snap.b64", "/9j/4AAQ\nSkZJRg==\n");  // wrapped, as base64(1) writes it
    dir.write("report.txt", "report\n");
    int status = -1;
    // The shell's printf turns the escaped \n into the line end after the password. Error output
    // is joined to out, so the check that the password is not printed covers both streams.
    std::string out = hxtest::RunCommand(
        "printf 'pa ss\\n' | " +
            hostMail(peer.port(), "--user station7 --password-stdin --html " + dir.file("msg.html") + " --image " +
                                      dir.file("snap.b64") + " --attach " + dir.file("report.txt")) +
            " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("mail sent"), std::string::npos) << out;
    EXPECT_EQ(out.find("pa ss"), std::string::npos) << "the password is never printed";
    auto mail = peer.Received(1);
    EXPECT_EQ(mail.auth, "station7");
    ASSERT_EQ(mail.parts.size(), 3u);
    EXPECT_EQ(mail.parts[0].bytes, "<p>Motion</p>");
    // The ten bytes that the two wrapped base64 lines stand for: the line break inside the file
    // must not reach the data. The length is given because of the zero byte.
    EXPECT_EQ(mail.parts[1].bytes, std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
    EXPECT_EQ(mail.parts[2].filename, "report.txt");
}

TEST(HostMail, RefusesPasswordOnTheCommandLine)
{
    int status = -1;
    // No peer is started and port 1 is only a placeholder: the test expects exit status 2, apart
    // from the 1 that a failed delivery gives in the last test.
    std::string out = hxtest::RunCommand(hostMail(1, "--password x 2>&1"), &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("HALVEXA_SMTP_PASSWORD"), std::string::npos) << out;
}

TEST(HostMail, StartTlsDeliversWhenTheCertificateIsTrusted)
{
    // Trusting the test's own authority takes a private mount namespace, so without that right the
    // test is skipped, not failed.
    if (!hxtest::CanTrustPrivately())
        GTEST_SKIP() << "no private mount namespace here (unshare --mount needs CAP_SYS_ADMIN)";
    hxtest::TempDir dir;
    auto tls = hxtest::MakeTlsFiles(dir);
    ASSERT_TRUE(tls.ok);
    hxtest::SmtpPeer peer({"--tls-cert", tls.serverCert, "--tls-key", tls.serverKey, "--auth-user", "station7",
                           "--auth-password", "s3cret"});
    ASSERT_TRUE(peer.ready());
    dir.write("msg.html", "<p>over TLS</p>");
    // The assignment in front of the command puts the password in its environment and keeps it out
    // of its arguments.
    std::string send = "HALVEXA_SMTP_PASSWORD=s3cret " +
                       hostMail(peer.port(), "--security 1 --user station7 --html " + dir.file("msg.html"));
    int status = -1;
    std::string out = hxtest::RunCommand(hxtest::TrustingCommand(dir, tls.caCert, send) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    auto mail = peer.Received(1);
    ASSERT_TRUE(mail.present);
    EXPECT_TRUE(mail.tls);
    EXPECT_EQ(mail.auth, "station7");
    ASSERT_FALSE(mail.parts.empty());
    EXPECT_EQ(mail.parts[0].bytes, "<p>over TLS</p>");

    // Outside the namespace the same certificate is not trusted.
    out = hxtest::RunCommand("HALVEXA_SMTP_PASSWORD=s3cret " +
                                 hostMail(peer.port(), "--security 1 --user station7 --html " + dir.file("msg.html")) +
                                 " 2>&1",
                             &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("0x80580005"), std::string::npos) << out;
    // The count stays at the one mail from the first run, so the refused certificate stopped the
    // second before delivery.
    EXPECT_EQ(peer.ReceivedCount(), 1);
}

}  // namespace
