// The secure-store loader on outside bytes: every input is written as the store file of a store
// with a valid identity and opened; a file that does not read must be refused, never read past.
#include <halvexa/crypto.h>
#include <halvexa/securestore.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_dir;

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/securestore_fuzz.XXXXXX";
    if (!mkdtemp(tmpl))
        abort();
    g_dir = tmpl;
    uint8_t identity[96];
    if (Crypto_DoOper(eCryptoOper_MakeNoise, identity, 32u) != 0)
        abort();
    writeFile(g_dir + "/identity", identity, sizeof identity);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeFile(g_dir + "/store", data, size);
    std::remove((g_dir + "/store.bak").c_str());
    SecrSavOpenParam p{};
    p.size = sizeof p;
    p.version = 1;
    std::snprintf(p.identityPath, sizeof p.identityPath, "%s/identity", g_dir.c_str());
    std::snprintf(p.storePath, sizeof p.storePath, "%s/store", g_dir.c_str());
    SecrSavStore* s = nullptr;
    if (SecrSav_DoOper(eSecrSavOper_Open, &s, &p) == 0) {
        uint32_t n = 0;
        SecrSav_DoOper(eSecrSavOper_GetNodeCount, s, &n);
        SecrSavNode node{};
        node.size = sizeof node;
        SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_1", &node);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
    }
    return 0;
}
