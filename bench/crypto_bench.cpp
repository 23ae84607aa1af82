// Own AES-128 ECB, MD5 and base64 encoding side by side with OpenSSL, with the ratio of each
// (own throughput / peer throughput, above 1 means faster) printed after the run.
//
// OpenSSL picks its AES code once, when libcrypto loads, from the CPU bits it reads (and from
// OPENSSL_ia32cap). To compare with its table-driven code and its hardware code in one run, a
// second copy of libcrypto is loaded into a link-map namespace of its own with AES-NI and SSSE3
// masked out, and its EVP entry points are called through dlsym.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <halvexa/aes.h>
#include <halvexa/encoding.h>
#include <halvexa/md5.h>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

constexpr size_t kAesBytes = 16 * 1024;
constexpr size_t kMd5Bytes = 16 * 1024;
constexpr size_t kBase64Bytes = 12 * 1024;
// AES-NI is bit 57 and SSSE3 bit 41 of OpenSSL's capability vector.
constexpr const char* kMaskTableOnly = "~0x200020000000000";

std::vector<uint8_t> Data(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 131 + 7);
    return v;
}

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// The EVP calls the AES peer needs, from whichever copy of libcrypto.
struct EvpApi {
    EVP_CIPHER_CTX* (*ctxNew)();
    void (*ctxFree)(EVP_CIPHER_CTX*);
    const EVP_CIPHER* (*aes128ecb)();
    int (*init)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*, const unsigned char*);
    int (*update)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
    int (*padding)(EVP_CIPHER_CTX*, int);
};

EvpApi LinkedEvp()
{
    return {EVP_CIPHER_CTX_new, EVP_CIPHER_CTX_free, EVP_aes_128_ecb, EVP_EncryptInit_ex, EVP_EncryptUpdate,
            EVP_CIPHER_CTX_set_padding};
}

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

// Null when the second copy cannot be loaded; the table-only benchmark then reports an error.
const EvpApi* TableOnlyEvp()
{
    static EvpApi api;
    static const bool ok = [] {
        setenv("OPENSSL_ia32cap", kMaskTableOnly, 1);
        void* lib = dlmopen(LM_ID_NEWLM, "libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        unsetenv("OPENSSL_ia32cap");
        return lib && Resolve(lib, "EVP_CIPHER_CTX_new", api.ctxNew) &&
               Resolve(lib, "EVP_CIPHER_CTX_free", api.ctxFree) && Resolve(lib, "EVP_aes_128_ecb", api.aes128ecb) &&
               Resolve(lib, "EVP_EncryptInit_ex", api.init) && Resolve(lib, "EVP_EncryptUpdate", api.update) &&
               Resolve(lib, "EVP_CIPHER_CTX_set_padding", api.padding);
    }();
    return ok ? &api : nullptr;
}

void EvpAesEcb(benchmark::State& state, const EvpApi* api)
{
    if (!api) {
        state.SkipWithError("second copy of libcrypto not loaded");
        return;
    }
    std::vector<uint8_t> buf = Data(kAesBytes);
    EVP_CIPHER_CTX* ctx = api->ctxNew();
    api->init(ctx, api->aes128ecb(), nullptr, kKey, nullptr);
    api->padding(ctx, 0);
    int n = 0;
    for (auto _ : state) {
        api->update(ctx, buf.data(), &n, buf.data(), int(buf.size()));
        benchmark::DoNotOptimize(buf.data());
    }
    api->ctxFree(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kAesBytes));
}

void BM_AesEcb_Own(benchmark::State& state)
{
    std::vector<uint8_t> buf = Data(kAesBytes);
    AesKeyContext ctx;
    Aes_SetEncryptKey128(kKey, &ctx);
    for (auto _ : state) {
        Aes_EcbEncrypt(buf.data(), int32_t(buf.size()), &ctx);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kAesBytes));
}

void BM_AesEcb_OpenSslTable(benchmark::State& state)
{
    EvpAesEcb(state, TableOnlyEvp());
}

void BM_AesEcb_OpenSslHardware(benchmark::State& state)
{
    static const EvpApi api = LinkedEvp();
    EvpAesEcb(state, &api);
}

void BM_Md5_Own(benchmark::State& state)
{
    std::vector<uint8_t> in = Data(kMd5Bytes);
    uint8_t digest[16];
    for (auto _ : state) {
        Md5Context ctx;
        Md5_Init(&ctx);
        Md5_Update(&ctx, in.data(), uint32_t(in.size()));
        Md5_Final(&ctx, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMd5Bytes));
}

void BM_Md5_OpenSsl(benchmark::State& state)
{
    std::vector<uint8_t> in = Data(kMd5Bytes);
    uint8_t digest[16];
    for (auto _ : state) {
        MD5_CTX ctx;
        MD5_Init(&ctx);
        MD5_Update(&ctx, in.data(), in.size());
        MD5_Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMd5Bytes));
}

void BM_Base64Encode_Own(benchmark::State& state)
{
    std::vector<uint8_t> in = Data(kBase64Bytes);
    std::vector<char> out(Base64_EncodedSize(uint32_t(in.size())));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64_Encode(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBase64Bytes));
}

void BM_Base64Encode_OpenSsl(benchmark::State& state)
{
    std::vector<uint8_t> in = Data(kBase64Bytes);
    std::vector<unsigned char> out(Base64_EncodedSize(uint32_t(in.size())));
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), in.data(), int(in.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBase64Bytes));
}

BENCHMARK(BM_AesEcb_Own);
BENCHMARK(BM_AesEcb_OpenSslTable);
BENCHMARK(BM_AesEcb_OpenSslHardware);
BENCHMARK(BM_Md5_Own);
BENCHMARK(BM_Md5_OpenSsl);
BENCHMARK(BM_Base64Encode_Own);
BENCHMARK(BM_Base64Encode_OpenSsl);

using benchratio::PrintRatio;

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TableOnlyEvp();   // load the second copy before any timing
    benchratio::RateReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio own / OpenSSL (throughput)\n");
    PrintRatio(reporter, "AES-128 ECB vs table-driven EVP", "BM_AesEcb_Own", "BM_AesEcb_OpenSslTable", 1.0);
    PrintRatio(reporter, "AES-128 ECB vs AES-NI EVP (reference)", "BM_AesEcb_Own", "BM_AesEcb_OpenSslHardware", 0.0);
    PrintRatio(reporter, "MD5 vs MD5_Update", "BM_Md5_Own", "BM_Md5_OpenSsl", 0.9);
    PrintRatio(reporter, "base64 vs EVP_EncodeBlock", "BM_Base64Encode_Own", "BM_Base64Encode_OpenSsl", 1.0);
    std::fflush(stdout);
    // The second copy of libcrypto cannot run its exit-time cleanup beside the first one; leave
    // without running the exit handlers.
    _exit(0);
}
