// The sections of the store file: accounts, nodes, the two record tables and the store
// information, each a tag-length-value item.
#include <cstddef>
#include <cstdlib>

#include "common/securestore/store_internal.h"
#include "common/securestore/store_tlv.h"

namespace hx::secrsav {

namespace {

enum : uint8_t {
    kTagAccount = 2, kTagName = 3, kTagSalt = 4, kTagDigest = 5, kTagMasterKey = 6, kTagSecret = 7,
    kTagNodeName = 8, kTagNode = 9, kTagNodes = 10, kTagRights = 11, kTagAccounts = 12, kTagInfo = 13,
    kTagInfoName = 14, kTagInfoText = 15, kTagInfoNumber = 16, kTagRecord = 33, kTagRecordsA = 32,
    kTagRecordsB = 42
};

// The fields of an attribute record in file order.
struct RecordField {
    uint8_t tag;
    size_t offset;
    size_t size;  // 4 for a number, else the text field's size
    bool text;
    bool required;
};

#define HX_U32(t, req) {t, offsetof(SecrSavRecord, v##t), 4, false, req}
#define HX_STR(t) {t, offsetof(SecrSavRecord, s##t), sizeof(SecrSavRecord::s##t), true, false}
const RecordField kRecordFields[] = {
    {34, offsetof(SecrSavRecord, name), sizeof(SecrSavRecord::name), true, true},
    HX_U32(35, true), HX_U32(36, true), HX_U32(37, true), HX_U32(38, true), HX_U32(39, true), HX_STR(40),
    HX_U32(41, true), HX_U32(48, true), HX_U32(49, true), HX_U32(52, true),
    HX_U32(53, false), HX_U32(54, false), HX_U32(55, false), HX_U32(56, false), HX_U32(57, false),
    HX_U32(64, false), HX_U32(65, false), HX_U32(58, false), HX_U32(59, false), HX_U32(60, false),
    HX_U32(61, false), HX_U32(62, false), HX_STR(68),
    HX_U32(66, false), HX_U32(67, false), HX_U32(69, false), HX_U32(70, false), HX_U32(80, false),
    HX_U32(71, false), HX_STR(72), HX_STR(73), HX_STR(81),
};
#undef HX_U32
#undef HX_STR

uint32_t readU32(const uint8_t* p, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// The next field, which must carry the tag and fit the limit.
HxResult field(TlvReader& r, uint8_t tag, size_t limit, Tlv& t)
{
    if (r.Next(t) != HX_OK || t.tag != tag || t.length > limit)
        return HX_E_SECRSAV_FIELD;
    return HX_OK;
}

template <class T>
HxResult insertOwned(StrHashTable* table, const char* key, T* record, HxResult fullCode)
{
    if (StrHashTable_Count(table) >= kTableLimit) {
        std::free(record);
        return fullCode;
    }
    HxResult rc = StrHashTable_Insert(table, key, record);
    if (rc != HX_OK)
        std::free(record);
    return rc;
}

// One account; *ended when a field is empty, which ends the section without a code.
HxResult decodeAccount(SecrSavStore* s, const Tlv& item, bool* ended)
{
    if (item.tag != kTagAccount)
        return HX_E_SECRSAV_FIELD;
    TlvReader r(item.value, item.length);
    const struct {
        uint8_t tag;
        size_t limit;
    } order[] = {{kTagName, 64}, {kTagSalt, 64}, {kTagDigest, 64}, {kTagMasterKey, 32}, {kTagSecret, 64},
                 {kTagRights, kRightsFileLimit}};
    Tlv f[6];
    for (int i = 0; i < 6; ++i) {
        if (HxResult rc = field(r, order[i].tag, order[i].limit, f[i]))
            return rc;
        if (f[i].length == 0) {
            *ended = true;
            return HX_OK;
        }
    }
    auto* a = static_cast<Account*>(ZeroAlloc(sizeof(Account)));
    if (!a)
        return HX_E_NOMEM;
    a->size = sizeof(Account);
    a->desc.size = sizeof(SecrSavAccountDesc);
    std::memcpy(a->desc.name, f[0].value, f[0].length);
    std::memcpy(a->salt, f[1].value, f[1].length);
    std::memcpy(a->digest, f[2].value, f[2].length);
    std::memcpy(a->sealedMasterKey, f[3].value, f[3].length);
    std::memcpy(a->desc.secret, f[4].value, f[4].length);
    a->desc.secretLen = static_cast<uint32_t>(f[4].length);
    a->rights.size = sizeof(SecrSavRights);
    std::memcpy(a->rights.blob, f[5].value, f[5].length);
    if (ParseRights(a->rights.blob, f[5].length, &a->rights.level, &a->rights.blobLen) != HX_OK) {
        std::free(a);
        return HX_E_SECRSAV_RIGHTS;
    }
    return insertOwned(s->accounts, a->desc.name, a, HX_E_SECRSAV_ACCOUNTSFULL);
}

HxResult decodeNode(SecrSavStore* s, const Tlv& item)
{
    if (item.tag != kTagNode)
        return HX_E_SECRSAV_FIELD;
    TlvReader r(item.value, item.length);
    Tlv name, user, secret;
    HxResult rc = field(r, kTagNodeName, 64, name);
    if (rc == HX_OK)
        rc = field(r, kTagName, 64, user);
    if (rc == HX_OK)
        rc = field(r, kTagSecret, 64, secret);
    if (rc != HX_OK)
        return rc;
    if (name.length == 0 || secret.length == 0)
        return HX_E_SECRSAV_BADNODE;
    auto* n = static_cast<SecrSavNode*>(ZeroAlloc(sizeof(SecrSavNode)));
    if (!n)
        return HX_E_NOMEM;
    n->size = sizeof(SecrSavNode);
    std::memcpy(n->name, name.value, name.length);
    std::memcpy(n->user, user.value, user.length);
    std::memcpy(n->secret, secret.value, secret.length);
    n->secretLen = static_cast<uint32_t>(secret.length);
    return insertOwned(s->nodes, n->name, n, HX_E_SECRSAV_NODESFULL);
}

HxResult decodeRecord(StrHashTable* table, const Tlv& item)
{
    if (item.tag != kTagRecord)
        return HX_E_SECRSAV_FIELD;
    auto* rec = static_cast<SecrSavRecord*>(ZeroAlloc(sizeof(SecrSavRecord)));
    if (!rec)
        return HX_E_NOMEM;
    rec->size = sizeof(SecrSavRecord);
    TlvReader r(item.value, item.length);
    for (const RecordField& rf : kRecordFields) {
        Tlv t;
        // Texts keep their terminator, so a name fills at most 64 of its 65 bytes.
        HxResult rc = field(r, rf.tag, rf.text ? rf.size - 1 : 4, t);
        if (rc == HX_OK && rf.required && t.length == 0)
            rc = HX_E_SECRSAV_BADRECORD;
        if (rc != HX_OK) {
            std::free(rec);
            return rc;
        }
        auto* dst = reinterpret_cast<uint8_t*>(rec) + rf.offset;
        if (rf.text) {
            std::memcpy(dst, t.value, t.length);
        } else {
            uint32_t v = readU32(t.value, t.length);
            std::memcpy(dst, &v, 4);
        }
    }
    return insertOwned(table, rec->name, rec, HX_E_SECRSAV_RECORDSFULL);
}

HxResult decodeInfo(SecrSavStore* s, const Tlv& section)
{
    TlvReader r(section.value, section.length);
    Tlv name, text, number, user, secret;
    HxResult rc = field(r, kTagInfoName, 64, name);
    if (rc == HX_OK)
        rc = field(r, kTagInfoText, 256, text);
    if (rc == HX_OK)
        rc = field(r, kTagInfoNumber, 2, number);
    if (rc == HX_OK)
        rc = field(r, kTagName, 64, user);
    if (rc == HX_OK)
        rc = field(r, kTagSecret, 64, secret);
    if (rc != HX_OK)
        return rc;
    SecrSavStoreInfo& info = s->info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    std::memcpy(info.name, name.value, name.length);
    std::memcpy(info.text, text.value, text.length);
    info.number = static_cast<uint16_t>(readU32(number.value, number.length));
    std::memcpy(info.user, user.value, user.length);
    std::memcpy(info.secret, secret.value, secret.length);
    info.secretLen = static_cast<uint32_t>(secret.length);
    return HX_OK;
}

// Calls decode for every item of a section.
template <class F>
HxResult eachItem(const Tlv& section, F decode)
{
    TlvReader r(section.value, section.length);
    while (!r.AtEnd()) {
        Tlv item;
        if (HxResult rc = r.Next(item))
            return rc;
        if (HxResult rc = decode(item))
            return rc;
    }
    return HX_OK;
}

HxResult decodeAccounts(SecrSavStore* s, const Tlv& section)
{
    TlvReader r(section.value, section.length);
    bool ended = false;
    while (!r.AtEnd() && !ended) {
        Tlv item;
        if (HxResult rc = r.Next(item))
            return rc;
        if (HxResult rc = decodeAccount(s, item, &ended))
            return rc;
    }
    return HX_OK;
}

void encodeAccount(TlvWriter& out, const Account& a)
{
    TlvWriter w;
    w.PutText(kTagName, a.desc.name, sizeof a.desc.name);
    w.Put(kTagSalt, a.salt, 32);
    w.Put(kTagDigest, a.digest, 32);
    w.Put(kTagMasterKey, a.sealedMasterKey, 32);
    w.Put(kTagSecret, a.desc.secret, kSecretSize);
    w.Put(kTagRights, a.rights.blob, a.rights.blobLen);
    out.PutItem(kTagAccount, w);
}

void encodeNode(TlvWriter& out, const SecrSavNode& n)
{
    TlvWriter w;
    w.PutText(kTagNodeName, n.name, sizeof n.name);
    w.PutText(kTagName, n.user, sizeof n.user);
    w.Put(kTagSecret, n.secret, n.secretLen > kSecretSize ? kSecretSize : n.secretLen);
    out.PutItem(kTagNode, w);
}

void encodeRecord(TlvWriter& out, const SecrSavRecord& rec)
{
    TlvWriter w;
    for (const RecordField& rf : kRecordFields) {
        const auto* src = reinterpret_cast<const uint8_t*>(&rec) + rf.offset;
        if (rf.text) {
            w.PutText(rf.tag, reinterpret_cast<const char*>(src), rf.size);
        } else {
            uint32_t v;
            std::memcpy(&v, src, 4);
            w.PutU32(rf.tag, v);
        }
    }
    out.PutItem(kTagRecord, w);
}

void encodeInfo(TlvWriter& out, const SecrSavStoreInfo& info)
{
    TlvWriter w;
    w.PutText(kTagInfoName, info.name, sizeof info.name);
    w.PutText(kTagInfoText, info.text, sizeof info.text);
    uint8_t number[2] = {uint8_t(info.number), uint8_t(info.number >> 8)};
    w.Put(kTagInfoNumber, number, info.number < 256 ? 1 : 2);
    w.PutText(kTagName, info.user, sizeof info.user);
    w.Put(kTagSecret, info.secret, info.secretLen > kSecretSize ? kSecretSize : info.secretLen);
    out.PutItem(kTagInfo, w);
}

template <class T, class F>
void encodeTable(TlvWriter& out, uint8_t tag, StrHashTable* table, F encode)
{
    int32_t count = StrHashTable_Count(table);
    if (count <= 0)
        return;
    TlvWriter section;
    for (int32_t i = 0; i < count; ++i) {
        void* value = nullptr;
        if (StrHashTable_GetAt(table, i, &value) == HX_OK && value)
            encode(section, *static_cast<const T*>(value));
    }
    out.PutItem(tag, section);
}

// Every account's master-key copy sealed again under its own secret, so that all agree with the
// store's master key.
HxResult refreshAccountKeys(SecrSavStore* s, int32_t count)
{
    KeyBuffer masterKey;
    HxResult rc = UnsealMasterKey(s, masterKey);
    if (rc != HX_OK)
        return rc;
    for (int32_t i = 0; i < count; ++i) {
        void* value = nullptr;
        if (StrHashTable_GetAt(s->accounts, i, &value) != HX_OK || !value)
            continue;
        auto* a = static_cast<Account*>(value);
        SecretBuffer secret;
        rc = OpenSecret(masterKey, a->desc.secret, secret);
        if (rc == HX_OK)
            rc = Cipher(true, secret.bytes, masterKey.bytes, kKeySize, a->sealedMasterKey);
        if (rc != HX_OK)
            return rc;
    }
    return HX_OK;
}

}  // namespace

HxResult EncodeStore(SecrSavStore* s, uint8_t mask, uint8_t** data, size_t* length)
{
    int32_t accounts = StrHashTable_Count(s->accounts);
    if (accounts <= 0)
        return HX_E_SECRSAV_NOTHINGTOSAVE;
    HxResult rc = refreshAccountKeys(s, accounts);
    if (rc != HX_OK)
        return rc;
    TlvWriter out;
    encodeTable<Account>(out, kTagAccounts, s->accounts, encodeAccount);
    encodeTable<SecrSavNode>(out, kTagNodes, s->nodes, encodeNode);
    encodeTable<SecrSavRecord>(out, kTagRecordsA, s->recordsA, encodeRecord);
    encodeTable<SecrSavRecord>(out, kTagRecordsB, s->recordsB, encodeRecord);
    encodeInfo(out, s->info);
    std::vector<uint8_t>& bytes = out.Bytes();
    auto* buf = static_cast<uint8_t*>(std::malloc(bytes.size() + 3));
    if (!buf)
        return HX_E_NOMEM;
    buf[0] = 1;
    buf[1] = 1;
    buf[2] = mask;
    for (size_t i = 0; i < bytes.size(); ++i)
        buf[3 + i] = bytes[i] ^ mask;
    *data = buf;
    *length = bytes.size() + 3;
    return HX_OK;
}

HxResult DecodeStore(SecrSavStore* s, const uint8_t* data, size_t length)
{
    TlvReader r(data, length);
    while (!r.AtEnd()) {
        Tlv section;
        HxResult rc = r.Next(section);
        if (rc != HX_OK)
            return rc;
        switch (section.tag) {
        case kTagAccounts: rc = decodeAccounts(s, section); break;
        case kTagNodes: rc = eachItem(section, [s](const Tlv& t) { return decodeNode(s, t); }); break;
        case kTagRecordsA: rc = eachItem(section, [s](const Tlv& t) { return decodeRecord(s->recordsA, t); }); break;
        case kTagRecordsB: rc = eachItem(section, [s](const Tlv& t) { return decodeRecord(s->recordsB, t); }); break;
        case kTagInfo: rc = decodeInfo(s, section); break;
        default: break;  // a section of a later version
        }
        if (rc != HX_OK)
            return rc;
    }
    return HX_OK;
}

}  // namespace hx::secrsav
