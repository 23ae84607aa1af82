/*
 * Builds a short-lived CA and a localhost certificate with the openssl command, and wraps a
 * command line so that it runs with that CA added to the system bundle. The CA path from the first
 * step feeds the last one, and a separate probe tells whether private mount namespaces are
 * available.
 */
#include "tls_fixture.h"

namespace hxtest {

namespace {
const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

std::string q(const std::string& s) { return "'" + s + "'"; }
}  // namespace

TlsFiles MakeTlsFiles(const TempDir& dir)
{
    TlsFiles f;
    f.caCert = dir.file("ca.crt");
    f.serverCert = dir.file("server.crt");
    f.serverKey = dir.file("server.key");
    dir.write("san.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::string script =
        "set -e; cd " + q(dir.path()) + "; exec 2>openssl.log; " +
        "openssl req -x509" + ec + " -keyout ca.key -out ca.crt -days 2 -subj /CN=MailTestCA; " +
        "openssl req" + ec + " -keyout server.key -out server.csr -subj /CN=localhost; " +
        "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
        "-extfile san.ext -out server.crt; echo done";
    // set -e stops the script at the first step that fails, so done is printed only after all
    // three openssl calls succeeded.
    f.ok = RunCommand("sh -c " + q(script)).find("done") != std::string::npos;
    return f;
}

bool CanTrustPrivately()
{
    int status = -1;
    RunCommand("unshare --mount --propagation private true 2>/dev/null", &status);
    return status == 0;
}

std::string TrustingCommand(const TempDir& dir, const std::string& caCert, const std::string& command)
{
    std::string bundle = dir.file("bundle.crt");
    std::string inner = "cat " + std::string(kSystemBundle) + " " + q(caCert) + " > " + q(bundle) +
                        " && mount --bind " + q(bundle) + " " + kSystemBundle + " && " + command;
    std::string escaped;
    // The inner text ends up between single quotes, so each quote in it becomes '\'': close,
    // literal quote, reopen.
    for (char c : inner)
        escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "unshare --mount --propagation private sh -c '" + escaped + "'";
}

}  // namespace hxtest
