// Random bytes within a range, drawn from the kernel's cryptographic generator: these bytes
// become master keys, salts and identity files of the secure store, so they must not be
// predictable from the time or the process and thread ids.
#include <halvexa/uid.h>

#include <cerrno>
#include <sys/random.h>

namespace {

// getrandom may return fewer bytes than asked for large requests or after a signal.
bool FillFromKernel(uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += got;
        n -= size_t(got);
    }
    return true;
}

}  // namespace

extern "C" HxResult Rand_FillBytes(void* buffer, uint32_t count, uint8_t upper, uint8_t lower)
{
    if (count == 0 || upper <= lower || !buffer)
        return HX_E_FAIL;
    auto* out = static_cast<uint8_t*>(buffer);
    if (!FillFromKernel(out, count))
        return HX_E_FAIL;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t v = uint8_t(out[i] % upper);
        out[i] = v < lower ? lower : v;
    }
    return HX_OK;
}
