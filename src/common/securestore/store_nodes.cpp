// Nodes (named credentials) and the store information.
#include <cstdlib>

#include "common/securestore/store_internal.h"

namespace hx::secrsav {

namespace {

HxResult checkNodeName(const char* name)
{
    if (!name || !name[0] || NameHasSlash(name) || strnlen(name, 65) > 64)
        return HX_E_SECRSAV_NODENAME;
    return HX_OK;
}

HxResult checkNode(const SecrSavNode* node)
{
    if (!node || node->size != sizeof(SecrSavNode))
        return HX_E_INVALIDARG;
    return checkNodeName(node->name);
}

void freeNode(SecrSavNode* n)
{
    Wipe(n, sizeof *n);
    std::free(n);
}

// A copy of the caller's node with its (caller-padded) secret sealed.
HxResult sealedCopy(SecrSavStore* s, const SecrSavNode* node, SecrSavNode** out)
{
    KeyBuffer masterKey;
    HxResult rc = UnsealMasterKey(s, masterKey);
    if (rc != HX_OK)
        return rc;
    auto* n = static_cast<SecrSavNode*>(ZeroAlloc(sizeof(SecrSavNode)));
    if (!n)
        return HX_E_NOMEM;
    *n = *node;
    n->name[64] = '\0';
    n->user[64] = '\0';
    rc = SealSecret(masterKey, node->secret, kSecretSize, n->secret);
    if (rc != HX_OK) {
        freeNode(n);
        return rc;
    }
    n->secretLen = kSecretSize;
    *out = n;
    return HX_OK;
}

SecrSavNode* findNode(SecrSavStore* s, const char* name)
{
    void* value = nullptr;
    return StrHashTable_Find(s->nodes, name, &value) == HX_OK ? static_cast<SecrSavNode*>(value) : nullptr;
}

HxResult openNode(const SecrSavNode& stored, const KeyBuffer& masterKey, SecrSavNode* out)
{
    SecretBuffer plain;
    HxResult rc = OpenSecret(masterKey, stored.secret, plain);
    if (rc != HX_OK)
        return rc;
    *out = stored;
    std::memcpy(out->secret, plain.bytes, kSecretSize);
    out->secretLen = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(plain.bytes), kSecretSize));
    return HX_OK;
}

}  // namespace

HxResult AddNode(SecrSavStore* s, const SecrSavNode* node)
{
    HxResult rc = checkNode(node);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    if (findNode(s, node->name))
        return HX_E_SECRSAV_NODEEXISTS;
    if (!s->sealedMasterKey)
        return HX_E_SECRSAV_NOMASTERKEY;
    int32_t count = StrHashTable_Count(s->nodes);
    if (count < 0)
        return HX_E_SECRSAV_NODECOUNT;
    if (count >= kTableLimit)
        return HX_E_SECRSAV_NODESFULL;
    SecrSavNode* n = nullptr;
    rc = sealedCopy(s, node, &n);
    if (rc != HX_OK)
        return rc;
    rc = StrHashTable_Insert(s->nodes, n->name, n);
    if (rc != HX_OK)
        freeNode(n);
    return rc;
}

HxResult SetNodeLocked(SecrSavStore* s, const SecrSavNode* node)
{
    HxResult rc = checkNode(node);
    if (rc != HX_OK)
        return rc;
    SecrSavNode* old = findNode(s, node->name);
    if (!old)
        return HX_E_SECRSAV_NONODE;
    SecrSavNode* fresh = nullptr;
    rc = sealedCopy(s, node, &fresh);
    if (rc != HX_OK)
        return rc;
    StrHashTable_Remove(s->nodes, old->name);
    rc = StrHashTable_Insert(s->nodes, fresh->name, fresh);
    if (rc != HX_OK) {
        StrHashTable_Insert(s->nodes, old->name, old);
        freeNode(fresh);
        return rc;
    }
    freeNode(old);
    return HX_OK;
}

HxResult SetNode(SecrSavStore* s, const SecrSavNode* node)
{
    Guard guard(s);
    return SetNodeLocked(s, node);
}

HxResult DeleteNode(SecrSavStore* s, const char* name)
{
    HxResult rc = checkNodeName(name);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    SecrSavNode* n = findNode(s, name);
    if (!n)
        return HX_E_SECRSAV_NONODE;
    StrHashTable_Remove(s->nodes, n->name);
    freeNode(n);
    return HX_OK;
}

HxResult GetNode(SecrSavStore* s, const char* name, SecrSavNode* out)
{
    if (!out || out->size != sizeof(SecrSavNode))
        return HX_E_INVALIDARG;
    if (!name || !name[0])
        return HX_E_SECRSAV_NODENAME;
    Guard guard(s);
    SecrSavNode* n = findNode(s, name);
    if (!n)
        return HX_E_SECRSAV_NONODE;
    KeyBuffer masterKey;
    HxResult rc = UnsealMasterKey(s, masterKey);
    return rc == HX_OK ? openNode(*n, masterKey, out) : rc;
}

HxResult GetNodeCount(SecrSavStore* s, uint32_t* count)
{
    if (!count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    return CountEntries(s->nodes, count, HX_E_SECRSAV_NODECOUNT);
}

HxResult ListNodes(SecrSavStore* s, SecrSavNode* out, uint32_t count)
{
    if (!out && count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    KeyBuffer masterKey;
    HxResult rc = count ? UnsealMasterKey(s, masterKey) : HX_OK;
    if (rc != HX_OK)
        return rc;
    auto fill = [&](const SecrSavNode& stored, SecrSavNode* node) { return openNode(stored, masterKey, node); };
    return ListEntries<SecrSavNode>(s->nodes, out, count, HX_E_SECRSAV_NONODE, fill);
}

HxResult SetStoreInfoLocked(SecrSavStore* s, const SecrSavStoreInfo* info, const KeyBuffer& masterKey)
{
    SecrSavStoreInfo sealed = *info;
    sealed.name[64] = sealed.text[256] = sealed.user[64] = '\0';
    HxResult rc = SealSecret(masterKey, info->secret, kSecretSize, sealed.secret);
    if (rc != HX_OK)
        return rc;
    sealed.secretLen = kSecretSize;
    s->info = sealed;
    Wipe(&sealed, sizeof sealed);
    return HX_OK;
}

HxResult SetStoreInfo(SecrSavStore* s, const SecrSavStoreInfo* info)
{
    if (!info || info->size != sizeof(SecrSavStoreInfo))
        return HX_E_INVALIDARG;
    if (!info->text[0])
        return HX_E_SECRSAV_NOTEXT;
    Guard guard(s);
    KeyBuffer masterKey;
    HxResult rc = UnsealMasterKey(s, masterKey);
    return rc == HX_OK ? SetStoreInfoLocked(s, info, masterKey) : rc;
}

HxResult GetStoreInfo(SecrSavStore* s, SecrSavStoreInfo* out)
{
    if (!out || out->size != sizeof(SecrSavStoreInfo))
        return HX_E_INVALIDARG;
    Guard guard(s);
    SecrSavStoreInfo info = s->info;
    std::memset(info.secret, 0, sizeof info.secret);
    info.secretLen = 0;
    if (s->info.secretLen) {
        KeyBuffer masterKey;
        SecretBuffer plain;
        HxResult rc = UnsealMasterKey(s, masterKey);
        if (rc == HX_OK)
            rc = OpenSecret(masterKey, s->info.secret, plain);
        if (rc != HX_OK)
            return rc;
        std::memcpy(info.secret, plain.bytes, kSecretSize);
        info.secretLen = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(plain.bytes), kSecretSize));
    }
    info.size = sizeof info;
    *out = info;
    Wipe(&info, sizeof info);
    return HX_OK;
}

}  // namespace hx::secrsav
