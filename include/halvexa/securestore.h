/* The secure store: accounts, nodes (named credentials), attribute records and store
   information, kept enciphered in memory and in a store file with a backup beside it
   (store path + ".bak"), under a key derived from an identity file.

   One entry point, SecrSav_DoOper(operation, ...), takes the operation code and its arguments;
   unless said otherwise the first argument after the code is the store handle. Every record
   exchanged with a caller begins with its own size, which each operation checks
   (HX_E_INVALIDARG when it differs). Results: 0, the HX_E_SECRSAV_* codes below, the common codes
   of result.h, and crypto facade or hash-table codes passed on unchanged.

   Key hierarchy: the identity key is derived from the identity file; a random master key is kept
   only sealed under the identity key and, in each account, under that account's secret; every
   secret of an account, a node or the store information is zero-padded to 64 bytes and
   enciphered under the master key. The built-in account "server" has the identity key as its
   secret and full rights.

   Processes that open the same store file share a named mutex, held while a load reads the files
   and while a save writes the backup and copies it over the store file. Each write of a handle
   (save, rekey, import) first checks that the identity file still holds the identity its store is
   sealed under, and is refused with HX_E_SECRSAV_IDCHANGED when another handle has changed it;
   open refuses an identity that does not open the store's "server" account with
   HX_E_SECRSAV_MISMATCH, leaving the files as they are. */
#ifndef HALVEXA_SECURESTORE_H
#define HALVEXA_SECURESTORE_H

#include <stdint.h>

#include <halvexa/result.h>

HALVEXA_BEGIN_C

typedef struct SecrSavStore SecrSavStore;

typedef enum SecrSavOper {
    eSecrSavOper_Open = 1,                /* SecrSavStore** (holding null), const SecrSavOpenParam* */
    eSecrSavOper_Close = 2,               /* SecrSavStore** */
    eSecrSavOper_Create = 3,              /* store, const SecrSavAccountDesc* */
    eSecrSavOper_Rekey = 4,               /* store */
    eSecrSavOper_Save = 5,                /* store */
    eSecrSavOper_AddAccount = 6,          /* store, const SecrSavAccountDesc*, const uint8_t* rights blob */
    eSecrSavOper_DeleteAccount = 7,       /* store, const char* name */
    eSecrSavOper_ModifyAccount = 8,       /* store, const char* name, const SecrSavAccountDesc*, const uint8_t* blob, uint32_t flags */
    eSecrSavOper_AddNode = 9,             /* store, const SecrSavNode* (plain secret) */
    eSecrSavOper_DeleteNode = 10,         /* store, const char* name */
    eSecrSavOper_SetNode = 11,            /* store, const SecrSavNode* */
    eSecrSavOper_Unseal = 12,             /* store, SecrSavUnsealParam* */
    eSecrSavOper_GetAccountSalt = 13,     /* store, const char* name, uint8_t[32], uint32_t* length */
    eSecrSavOper_GetAccountDigest = 14,   /* store, const char* name, uint8_t[32], uint32_t* length */
    eSecrSavOper_GetNode = 15,            /* store, const char* name, SecrSavNode* out */
    eSecrSavOper_CheckAccountSecret = 16, /* store, const char* name, const uint8_t* secret, uint32_t length */
    eSecrSavOper_GetAccountRights = 17,   /* store, const char* name, SecrSavRights* out */
    eSecrSavOper_SetStoreInfo = 18,       /* store, const SecrSavStoreInfo* (plain secret) */
    eSecrSavOper_GetStoreInfo = 19,       /* store, SecrSavStoreInfo* out */
    eSecrSavOper_GetAccountHash = 20,     /* store, const char* name, const char* realm, uint8_t[32], uint32_t* capacity */
    eSecrSavOper_Reload = 21,             /* SecrSavStore** */
    eSecrSavOper_CreateEmptyCopy = 22,    /* no handle: const char* identity path, store path, new store path */
    eSecrSavOper_ImportIdentity = 23,     /* store, const char* identity path */
    eSecrSavOper_GetAccountCount = 24,    /* store, uint32_t* */
    eSecrSavOper_ListAccounts = 25,       /* store, SecrSavAccountDesc* array, uint32_t count */
    eSecrSavOper_GetNodeCount = 26,       /* store, uint32_t* */
    eSecrSavOper_ListNodes = 27,          /* store, SecrSavNode* array, uint32_t count */
    eSecrSavOper_GetAccount = 28,         /* store, const char* name, SecrSavAccountDesc* out */
    eSecrSavOper_GetSealedMasterKey = 29, /* store, uint8_t* buffer, uint32_t length (at most 32) */
    eSecrSavOper_AddRecordA = 30,         /* store, const SecrSavRecord* */
    eSecrSavOper_DeleteRecordA = 31,      /* store, const char* name */
    eSecrSavOper_SetRecordA = 32,         /* store, const SecrSavRecord* */
    eSecrSavOper_ListRecordsA = 33,       /* store, SecrSavRecord* array, uint32_t count */
    eSecrSavOper_GetRecordCountA = 34,    /* store, uint32_t* */
    eSecrSavOper_GetRecordA = 35,         /* store, const char* name, SecrSavRecord* out */
    eSecrSavOper_AddRecordB = 36,
    eSecrSavOper_DeleteRecordB = 37,
    eSecrSavOper_SetRecordB = 38,
    eSecrSavOper_ListRecordsB = 39,
    eSecrSavOper_GetRecordCountB = 40,
    eSecrSavOper_GetRecordB = 41
} SecrSavOper;

/* Flags of eSecrSavOper_ModifyAccount. */
#define SECRSAV_MODIFY_RENAME 0x1u
#define SECRSAV_MODIFY_RIGHTS 0x2u
#define SECRSAV_MODIFY_SECRET 0x4u
#define SECRSAV_MODIFY_RIGHTS2 0x8u

#define SECRSAV_MODE_CREATE 1u

typedef struct SecrSavAccountDesc {
    uint16_t size; /* 136 */
    char name[65];
    uint8_t secret[64];
    uint32_t secretLen;
} SecrSavAccountDesc;

typedef struct SecrSavOpenParam {
    uint16_t size;    /* 672 */
    uint16_t version; /* 1 */
    uint32_t reserved;
    uint8_t reserved2[2];
    char identityPath[260];
    char storePath[260];
    uint32_t mode; /* SECRSAV_MODE_CREATE: a new store; anything else: load */
    SecrSavAccountDesc initialAccount;
} SecrSavOpenParam;

/* A rights blob: TLV of tag 0 holding a TLV of tag 1 whose first value byte is the level; further
   inner TLVs travel unread. */
typedef struct SecrSavRights {
    uint32_t size; /* 272 */
    uint32_t level;
    uint8_t blob[257];
    uint32_t blobLen;
} SecrSavRights;

typedef struct SecrSavNode {
    uint16_t size; /* 204 */
    uint16_t reserved;
    char name[65];
    char user[65];
    uint8_t secret[64];
    uint32_t secretLen;
} SecrSavNode;

typedef struct SecrSavStoreInfo {
    uint16_t size; /* 464 */
    uint16_t reserved;
    char name[65];
    char text[257];
    char user[65];
    uint8_t secret[64];
    uint16_t number;
    uint32_t secretLen;
} SecrSavStoreInfo;

/* Attribute record; the store keeps and returns it unchanged. Fields vN hold the value stored
   under tag N; reserved words are carried in memory only. */
typedef struct SecrSavRecord {
    uint16_t size; /* 632 */
    char name[65];
    uint32_t v35, v36, v41, v53, v58, v37, v48, v38, v54, v55, v56, v57, v64, v60, v61, v65, v59, v66, v67, v70,
        v80, v39, v62, v49, v69, v52, v71;
    uint32_t reserved[20];
    char s40[17];
    char s73[33];
    char s68[33];
    char s72[257];
    char s81[33];
} SecrSavRecord;

typedef struct SecrSavUnsealParam {
    uint32_t size; /* 64 */
    const char* accountName;
    const uint8_t* sealed;
    uint32_t sealedLen; /* a multiple of 16, at most 4096 */
    const uint8_t* nonce;
    uint32_t nonceLen; /* nonce and the account's secret together at most 96 bytes */
    uint8_t* out;
    uint32_t outCapacity;
    uint32_t outLen; /* written */
} SecrSavUnsealParam;

HALVEXA_STATIC_ASSERT(sizeof(SecrSavAccountDesc) == 136, "account descriptor is 136 bytes");
HALVEXA_STATIC_ASSERT(sizeof(SecrSavOpenParam) == 672, "open record is 672 bytes");
HALVEXA_STATIC_ASSERT(sizeof(SecrSavRights) == 272, "rights record is 272 bytes");
HALVEXA_STATIC_ASSERT(sizeof(SecrSavNode) == 204, "node record is 204 bytes");
HALVEXA_STATIC_ASSERT(sizeof(SecrSavStoreInfo) == 464, "store information is 464 bytes");
HALVEXA_STATIC_ASSERT(sizeof(SecrSavRecord) == 632, "attribute record is 632 bytes");

/* Result codes (facility HX_FACILITY_SECURESTORE). */
#define HX_E_SECRSAV_IDWRITE       HX_CODE(0x802b, 0x0001) /* identity write short, or key derivation failed */
#define HX_E_SECRSAV_NONAME        HX_CODE(0x802b, 0x0003)
#define HX_E_SECRSAV_EXISTS        HX_CODE(0x802b, 0x0005)
#define HX_E_SECRSAV_NOACCOUNT     HX_CODE(0x802b, 0x0006)
#define HX_E_SECRSAV_NOTHINGTOSAVE HX_CODE(0x802b, 0x0007)
#define HX_E_SECRSAV_NOMASTERKEY   HX_CODE(0x802b, 0x0008)
#define HX_E_SECRSAV_NODENAME      HX_CODE(0x802b, 0x0009)
#define HX_E_SECRSAV_NODEEXISTS    HX_CODE(0x802b, 0x000a)
#define HX_E_SECRSAV_NONODE        HX_CODE(0x802b, 0x000b)
#define HX_E_SECRSAV_MISMATCH      HX_CODE(0x802b, 0x000c) /* also: the identity does not open the store file */
#define HX_E_SECRSAV_ACCOUNTSFULL  HX_CODE(0x802b, 0x000e)
#define HX_E_SECRSAV_NODESFULL     HX_CODE(0x802b, 0x000f)
#define HX_E_SECRSAV_OPCODE        HX_CODE(0x802b, 0x0010)
#define HX_E_SECRSAV_NOIDPATH      HX_CODE(0x802b, 0x0011)
#define HX_E_SECRSAV_OPEN          HX_CODE(0x802b, 0x0012)
#define HX_E_SECRSAV_VERSION       HX_CODE(0x802b, 0x0014)
#define HX_E_SECRSAV_SEEK          HX_CODE(0x802b, 0x0015)
#define HX_E_SECRSAV_FIELD         HX_CODE(0x802b, 0x0016)
#define HX_E_SECRSAV_SHORTREAD     HX_CODE(0x802b, 0x0017)
#define HX_E_SECRSAV_STATUS        HX_CODE(0x802b, 0x0019)
#define HX_E_SECRSAV_MISSING       HX_CODE(0x802b, 0x001a)
#define HX_E_SECRSAV_FOLDER        HX_CODE(0x802b, 0x001b)
#define HX_E_SECRSAV_NOPATH        HX_CODE(0x802b, 0x001c)
#define HX_E_SECRSAV_RIGHTS        HX_CODE(0x802b, 0x001d)
#define HX_E_SECRSAV_LONGNAME      HX_CODE(0x802b, 0x001e)
#define HX_E_SECRSAV_NOTEXT        HX_CODE(0x802b, 0x001f)
#define HX_E_SECRSAV_SMALLBUFFER   HX_CODE(0x802b, 0x0021)
#define HX_E_SECRSAV_BADNODE       HX_CODE(0x802b, 0x0023)
#define HX_E_SECRSAV_RECORDNAME    HX_CODE(0x802b, 0x0024)
#define HX_E_SECRSAV_RECORDSLASH   HX_CODE(0x802b, 0x0025)
#define HX_E_SECRSAV_RECORDEXISTS  HX_CODE(0x802b, 0x0026)
#define HX_E_SECRSAV_NORECORD      HX_CODE(0x802b, 0x0027)
#define HX_E_SECRSAV_RECORDSFULL   HX_CODE(0x802b, 0x0028)
#define HX_E_SECRSAV_BADRECORD     HX_CODE(0x802b, 0x0029)
#define HX_E_SECRSAV_RECORDCOUNT   HX_CODE(0x802b, 0x0030)
#define HX_E_SECRSAV_NODECOUNT     HX_CODE(0x802b, 0x0031)
#define HX_E_SECRSAV_ACCOUNTCOUNT  HX_CODE(0x802b, 0x0032)
/* A write refused because the identity file no longer holds the identity that this handle's
   store is sealed under (another handle or process changed it: rekey, import, create): nothing
   was written. Reload (eSecrSavOper_Reload) and repeat the change. */
#define HX_E_SECRSAV_IDCHANGED     HX_CODE(0x802b, 0x0033)

HALVEXA_API HxResult SecrSav_DoOper(int32_t operation, ...);

HALVEXA_END_C

#endif
