// SecrSav_DoOper: takes each operation's arguments off the list and runs it.
#include <cstdarg>

#include "common/securestore/store_internal.h"

using namespace hx::secrsav;

namespace {

using Table = StrHashTable* SecrSavStore::*;

Table tableOf(int32_t op)
{
    return op <= eSecrSavOper_GetRecordA ? &SecrSavStore::recordsA : &SecrSavStore::recordsB;
}

// The operations on an open store; s has passed the handle check.
HxResult onStore(int32_t op, SecrSavStore* s, va_list ap)
{
    switch (op) {
    case eSecrSavOper_Create: return Create(s, va_arg(ap, const SecrSavAccountDesc*));
    case eSecrSavOper_Rekey: return Rekey(s);
    case eSecrSavOper_Save: return SaveStore(s);
    case eSecrSavOper_AddAccount: {
        auto* desc = va_arg(ap, const SecrSavAccountDesc*);
        return AddAccount(s, desc, va_arg(ap, const uint8_t*));
    }
    case eSecrSavOper_DeleteAccount: return DeleteAccount(s, va_arg(ap, const char*));
    case eSecrSavOper_ModifyAccount: {
        auto* name = va_arg(ap, const char*);
        auto* desc = va_arg(ap, const SecrSavAccountDesc*);
        auto* blob = va_arg(ap, const uint8_t*);
        return ModifyAccount(s, name, desc, blob, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_AddNode: return AddNode(s, va_arg(ap, const SecrSavNode*));
    case eSecrSavOper_DeleteNode: return DeleteNode(s, va_arg(ap, const char*));
    case eSecrSavOper_SetNode: return SetNode(s, va_arg(ap, const SecrSavNode*));
    case eSecrSavOper_Unseal: return Unseal(s, va_arg(ap, SecrSavUnsealParam*));
    case eSecrSavOper_GetAccountSalt:
    case eSecrSavOper_GetAccountDigest: {
        auto* name = va_arg(ap, const char*);
        auto* out = va_arg(ap, uint8_t*);
        return GetAccountBytes(s, name, out, va_arg(ap, uint32_t*), op == eSecrSavOper_GetAccountSalt ? 0 : 1);
    }
    case eSecrSavOper_GetNode: {
        auto* name = va_arg(ap, const char*);
        return GetNode(s, name, va_arg(ap, SecrSavNode*));
    }
    case eSecrSavOper_CheckAccountSecret: {
        auto* name = va_arg(ap, const char*);
        auto* secret = va_arg(ap, const uint8_t*);
        return CheckAccountSecret(s, name, secret, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_GetAccountRights: {
        auto* name = va_arg(ap, const char*);
        return GetAccountRights(s, name, va_arg(ap, SecrSavRights*));
    }
    case eSecrSavOper_SetStoreInfo: return SetStoreInfo(s, va_arg(ap, const SecrSavStoreInfo*));
    case eSecrSavOper_GetStoreInfo: return GetStoreInfo(s, va_arg(ap, SecrSavStoreInfo*));
    case eSecrSavOper_GetAccountHash: {
        auto* name = va_arg(ap, const char*);
        auto* realm = va_arg(ap, const char*);
        auto* out = va_arg(ap, uint8_t*);
        return GetAccountHash(s, name, realm, out, va_arg(ap, uint32_t*));
    }
    case eSecrSavOper_ImportIdentity: return ImportIdentity(s, va_arg(ap, const char*));
    case eSecrSavOper_GetAccountCount: return GetAccountCount(s, va_arg(ap, uint32_t*));
    case eSecrSavOper_ListAccounts: {
        auto* out = va_arg(ap, SecrSavAccountDesc*);
        return ListAccounts(s, out, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_GetNodeCount: return GetNodeCount(s, va_arg(ap, uint32_t*));
    case eSecrSavOper_ListNodes: {
        auto* out = va_arg(ap, SecrSavNode*);
        return ListNodes(s, out, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_GetAccount: {
        auto* name = va_arg(ap, const char*);
        return GetAccount(s, name, va_arg(ap, SecrSavAccountDesc*));
    }
    case eSecrSavOper_GetSealedMasterKey: {
        auto* out = va_arg(ap, uint8_t*);
        return GetSealedMasterKey(s, out, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_AddRecordA:
    case eSecrSavOper_AddRecordB: return AddRecord(s, tableOf(op), va_arg(ap, const SecrSavRecord*));
    case eSecrSavOper_DeleteRecordA:
    case eSecrSavOper_DeleteRecordB: return DeleteRecord(s, tableOf(op), va_arg(ap, const char*));
    case eSecrSavOper_SetRecordA:
    case eSecrSavOper_SetRecordB: return SetRecord(s, tableOf(op), va_arg(ap, const SecrSavRecord*));
    case eSecrSavOper_ListRecordsA:
    case eSecrSavOper_ListRecordsB: {
        auto* out = va_arg(ap, SecrSavRecord*);
        return ListRecords(s, tableOf(op), out, va_arg(ap, uint32_t));
    }
    case eSecrSavOper_GetRecordCountA:
    case eSecrSavOper_GetRecordCountB: return GetRecordCount(s, tableOf(op), va_arg(ap, uint32_t*));
    case eSecrSavOper_GetRecordA:
    case eSecrSavOper_GetRecordB: {
        auto* name = va_arg(ap, const char*);
        return GetRecord(s, tableOf(op), name, va_arg(ap, SecrSavRecord*));
    }
    default: return HX_E_SECRSAV_OPCODE;
    }
}

HxResult dispatch(int32_t op, va_list ap)
{
    switch (op) {
    case eSecrSavOper_Open: {
        auto** handle = va_arg(ap, SecrSavStore**);
        return Open(handle, va_arg(ap, const SecrSavOpenParam*));
    }
    case eSecrSavOper_Close: return Close(va_arg(ap, SecrSavStore**));
    case eSecrSavOper_Reload: return Reload(va_arg(ap, SecrSavStore**));
    case eSecrSavOper_CreateEmptyCopy: {
        auto* identity = va_arg(ap, const char*);
        auto* store = va_arg(ap, const char*);
        return CreateEmptyCopy(identity, store, va_arg(ap, const char*));
    }
    default: break;
    }
    if (op < eSecrSavOper_Open || op > eSecrSavOper_GetRecordB)
        return HX_E_SECRSAV_OPCODE;
    auto* s = va_arg(ap, SecrSavStore*);
    if (HxResult rc = Handle_Check(s, HX_MAGIC_SECURESTORE))
        return rc;
    return onStore(op, s, ap);
}

}  // namespace

extern "C" HxResult SecrSav_DoOper(int32_t operation, ...)
{
    va_list ap;
    va_start(ap, operation);
    HxResult rc = dispatch(operation, ap);
    va_end(ap);
    return rc;
}
