// The key hierarchy: identity key, master key, sealed secrets and rights blobs.
#include <strings.h>

#include "common/crypto/key_hiding.h"
#include "common/securestore/store_internal.h"
#include "common/securestore/store_tlv.h"

namespace hx::secrsav {

const uint8_t kFullRights[16] = {0x00, 0x0E, 0x01, 0x01, 0xFF, 0x02, 0x01, 0x00,
                                 0x03, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void Wipe(void* p, size_t n)
{
    if (n)  // an empty buffer may have no address at all
        explicit_bzero(p, n);
}

KeyBuffer::~KeyBuffer()
{
    Wipe(bytes, sizeof bytes);
}

SecretBuffer::~SecretBuffer()
{
    Wipe(bytes, sizeof bytes);
}

HxResult Cipher(bool encrypt, const uint8_t* key16, const void* in, uint32_t length, void* out)
{
    return Crypto_DoOper(eCryptoOper_CipherOnce, static_cast<int32_t>(encrypt ? 1 : 2), key16, in, length, out);
}

HxResult DeriveIdentityKey(const uint8_t* identity, KeyBuffer& key)
{
    if (!identity)
        return HX_E_SECRSAV_NOMASTERKEY;
    CryptoKeyReaderTable table{};
    table.size = sizeof table;
    HxResult rc = Crypto_DoOper(eCryptoOper_GetKeyReaders, &table);
    if (rc != HX_OK)
        return rc;
    // The identity holds one 3-byte item per key byte.
    uint8_t out[kKeySize] = {};
    uint32_t count = 0;
    rc = hx::keyhide::Rebuild(table, identity, kKeySize, out, &count);
    if (rc != HX_OK || count != kKeySize) {
        Wipe(out, sizeof out);
        return HX_E_SECRSAV_IDWRITE;
    }
    for (size_t i = 0; i < kKeySize; ++i)
        key.bytes[i] = out[i] ? out[i] : 1;
    key.bytes[kKeySize] = 0;
    Wipe(out, sizeof out);
    return HX_OK;
}

HxResult NewIdentity(uint8_t* identity)
{
    return Crypto_DoOper(eCryptoOper_MakeNoise, identity, static_cast<uint32_t>(kIdentitySize / 3));
}

HxResult NewMasterKey(KeyBuffer& key)
{
    return Crypto_DoOper(eCryptoOper_RandomBytes, key.bytes, static_cast<uint32_t>(kKeySize));
}

HxResult UnsealMasterKey(const SecrSavStore* s, KeyBuffer& masterKey)
{
    if (!s->sealedMasterKey || !s->identity)
        return HX_E_SECRSAV_NOMASTERKEY;
    KeyBuffer identityKey;
    HxResult rc = DeriveIdentityKey(s->identity, identityKey);
    if (rc != HX_OK)
        return rc;
    return Cipher(false, identityKey.bytes, s->sealedMasterKey, kKeySize, masterKey.bytes);
}

HxResult SealSecret(const KeyBuffer& masterKey, const uint8_t* plain, uint32_t length, uint8_t* sealed64)
{
    if (length > kSecretSize || (!plain && length))
        return HX_E_INVALIDARG;
    SecretBuffer padded;
    if (length)
        std::memcpy(padded.bytes, plain, length);
    return Cipher(true, masterKey.bytes, padded.bytes, kSecretSize, sealed64);
}

HxResult OpenSecret(const KeyBuffer& masterKey, const uint8_t* sealed64, SecretBuffer& plain)
{
    return Cipher(false, masterKey.bytes, sealed64, kSecretSize, plain.bytes);
}

HxResult ParseRights(const uint8_t* blob, size_t available, uint32_t* level, uint32_t* length)
{
    if (!blob)
        return HX_E_INVALIDARG;
    TlvReader outer(blob, available < 257 ? available : 257);
    Tlv t;
    if (outer.Next(t) != HX_OK || t.tag != 0)
        return HX_E_SECRSAV_RIGHTS;
    TlvReader inner(t.value, t.length);
    Tlv first;
    if (inner.Next(first) != HX_OK || first.tag != 1 || first.length < 1)
        return HX_E_SECRSAV_RIGHTS;
    *level = first.value[0];
    *length = static_cast<uint32_t>(outer.Offset());
    return HX_OK;
}

}  // namespace hx::secrsav
