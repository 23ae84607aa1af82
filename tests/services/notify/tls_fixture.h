// Throw-away TLS material for the mail tests, and a way to run one command that trusts it.
#pragma once

#include "support/test_support.h"

#include <string>

namespace hxtest {

struct TlsFiles {
    bool ok = false;
    std::string caCert;      // a CA of this test only
    std::string serverCert;  // for localhost and 127.0.0.1, signed by that CA
    std::string serverKey;
};

// Creates the CA and the server certificate in dir with the openssl command.
TlsFiles MakeTlsFiles(const TempDir& dir);

// True when this process may run a command in a mount namespace of its own.
bool CanTrustPrivately();

// A shell command line that runs command in a private mount namespace in which the machine's CA
// bundle is replaced by one that also holds caCert. The machine's trust store stays as it is.
std::string TrustingCommand(const TempDir& dir, const std::string& caCert, const std::string& command);

}  // namespace hxtest
