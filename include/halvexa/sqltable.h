/* SQL table binder and statement builder.

   A table object (SqlTable) holds one engine connection, one table name, a copy of the table's
   column descriptors and at most one open SELECT. Record functions bind a static descriptor
   array, enable the columns of the next statement, and insert, select, update or delete; the
   values travel between the caller's record image and the engine as bound parameters, described
   by the descriptors. Conditions (SqlWhereList) are equalities of columns with the fields of a
   second record image, also bound. Only names from the descriptors and the caller's constant
   texts (ordering tail, aggregate condition, joins) ever become SQL text.

   Every call returns a result code (HX_OK or a code below, or the engine's code unchanged) and
   checks its handle first (HX_E_HANDLE for a null handle or a wrong magic). */
#ifndef HALVEXA_SQLTABLE_H
#define HALVEXA_SQLTABLE_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/dbmsi.h>
#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

/* Codes of the binder. */
#define HX_E_SQL_NOMEM HX_CODE(0x8034, 0x0000)
#define HX_E_SQL_TABLENAME HX_CODE(0x8034, 0x0001)    /* table name empty or over 64 characters */
#define HX_E_SQL_NODESC HX_CODE(0x8034, 0x0002)       /* no descriptor array */
#define HX_E_SQL_NOTBOUND HX_CODE(0x8034, 0x0003)     /* no table name or no columns */
#define HX_E_SQL_NOCOLUMN HX_CODE(0x8034, 0x0004)     /* column name not found */
#define HX_E_SQL_READONLY HX_CODE(0x8034, 0x0005)     /* option set: INSERT, UPDATE, DELETE refused */
#define HX_E_SQL_NOQUERY HX_CODE(0x8034, 0x0006)      /* fetch or finalize without an open SELECT */
#define HX_E_SQL_NOKEY HX_CODE(0x8034, 0x0007)        /* no key column set */
#define HX_E_SQL_KEYDISABLED HX_CODE(0x8034, 0x0008)  /* key column not enabled */
#define HX_E_SQL_KEYNOTSELECTED HX_CODE(0x8034, 0x0009)
#define HX_E_SQL_QUERYOPEN HX_CODE(0x8034, 0x000A)    /* columns changed while a query is open */
#define HX_E_SQL_QUERYBUSY HX_CODE(0x8034, 0x000B)    /* a query statement is already open */
#define HX_E_SQL_INSERTINQUERY HX_CODE(0x8034, 0x000C)
#define HX_E_SQL_NOJOIN HX_CODE(0x8034, 0x000D)       /* SELECT over several tables without joins */
#define HX_E_SQL_TXACTIVE HX_CODE(0x8034, 0x000E)
#define HX_E_SQL_NOTX HX_CODE(0x8034, 0x000F)
#define HX_E_SQL_NOCONNECTION HX_CODE(0x8034, 0x0010)

/* Database kinds. */
#define SQL_KIND_ODBC 1u
#define SQL_KIND_PGSQL 2u
#define SQL_KIND_SQLITE 3u

/* Where a column's value lies in the record image. */
#define SQL_STORAGE_INLINE 0u  /* the field is the buffer */
#define SQL_STORAGE_POINTER 1u /* the field holds a pointer to a buffer the caller owns */
#define SQL_STORAGE_ENGINE 2u  /* the field holds a pointer that a fetch replaces by the engine's */

#define SQL_NAME_MAX 64u
#define SQL_PATH_MAX 384u
#define SQL_NAMES_MAX 256u  /* "|"-separated name lists */
#define SQL_TEXT_MAX 512u   /* tail and aggregate condition texts */

/* Aggregate functions. */
#define SQL_AGG_COUNT 0u
#define SQL_AGG_MAX 1u
#define SQL_AGG_MIN 2u
#define SQL_AGG_AVG 3u
#define SQL_AGG_SUM 4u

/* One column: static arrays of these describe a table's row image. */
typedef struct ColumnDescriptor {
    uint64_t offset;   /* place of the field in the record image */
    uint64_t length;   /* size of the field's buffer (text and blob) */
    uint16_t type;     /* DBMSI_TYPE_* */
    uint16_t storage;  /* SQL_STORAGE_* */
    char name[68];     /* at most 64 characters */
    uint32_t enabled;  /* 1: the column takes part in the next INSERT, SELECT or UPDATE */
    const char* textResult;    /* set on fetch: engine-owned text (text, storage 0 and 1) */
    const uint8_t* blobResult; /* set on fetch: engine-owned length-prefixed bytes (blob, storage 0 and 1) */
} ColumnDescriptor;

HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, length) == 8, "length at 8");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, type) == 16, "type at 16");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, storage) == 18, "storage at 18");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, name) == 20, "name at 20");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, enabled) == 88, "enabled at 88");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, textResult) == 96, "text result at 96");
HALVEXA_STATIC_ASSERT(offsetof(ColumnDescriptor, blobResult) == 104, "blob result at 104");
HALVEXA_STATIC_ASSERT(sizeof(ColumnDescriptor) == 112, "a descriptor is 112 bytes");

typedef struct SqlTable SqlTable;
typedef struct SqlWhereList SqlWhereList;

/* Table object. */
/* *out must be null. Creates a connection on engine (whose size must be 240) and opens path
   (1 to 384 characters) with user and password (either may be null). option nonzero refuses
   INSERT, UPDATE and DELETE. HX_E_SQL_NOCONNECTION when the engine gives no open connection. */
HALVEXA_API HxResult SqlTable_Create(SqlTable** out, uint32_t kind, DBMSInterfaceTable* engine, const char* path,
                                     const char* user, const char* password, uint32_t option);
/* A second table object on the same connection (and so the same transaction); freeing it leaves
   the connection to the source. */
HALVEXA_API HxResult SqlTable_Clone(SqlTable* source, SqlTable** out);
HALVEXA_API HxResult SqlTable_Free(SqlTable** table);

/* Binds a copy of count descriptors and the table name (1 to 64 characters). Refused with
   HX_E_SQL_QUERYBUSY while a SELECT is open, since its rows are delivered into the copy. */
HALVEXA_API HxResult SqlTable_BindColumns(SqlTable* table, const char* tableName, const ColumnDescriptor* columns,
                                          uint32_t count);
HALVEXA_API HxResult SqlTable_GetColumnCount(SqlTable* table, uint32_t* count);
/* By name when name is set, else by index. */
HALVEXA_API HxResult SqlTable_EnableColumn(SqlTable* table, const char* name, uint32_t index, uint32_t flag);
HALVEXA_API HxResult SqlTable_EnableAll(SqlTable* table, uint32_t flag);
/* names: "|"-separated, at most 256 characters. reset 1 first sets every column to !flag. */
HALVEXA_API HxResult SqlTable_EnableByNames(SqlTable* table, const char* names, uint32_t flag, uint32_t reset);
HALVEXA_API HxResult SqlTable_FindColumn(SqlTable* table, const char* name, uint32_t* index);
HALVEXA_API HxResult SqlTable_SetKeyColumn(SqlTable* table, const char* name);
/* selector must be 0; quoting applies to names bound afterwards. */
HALVEXA_API HxResult SqlTable_SetQuoting(SqlTable* table, uint32_t selector, uint32_t on);
/* A complete statement text of the system's own, without values. */
HALVEXA_API HxResult SqlTable_ExecText(SqlTable* table, const char* text);
HALVEXA_API HxResult SqlTable_NewStatement(SqlTable* table, DBMSStatement* out);

/* Statements. */
HALVEXA_API HxResult SqlTable_Insert(SqlTable* table, const void* record);
/* As SqlTable_Insert; *key gets the new row's key (stored only on success). */
HALVEXA_API HxResult SqlTable_InsertGetId(SqlTable* table, const void* record, const char* keyColumn, int32_t* key);
/* Runs the SELECT of the enabled columns and fetches the first row into record: 0 with a row,
   HX_S_NO_ROW without (the SELECT stays open in both cases until SqlTable_Finalize). */
HALVEXA_API HxResult SqlTable_Select(SqlTable* table, void* record, SqlWhereList* where);
/* Next row into record (null: the record of the last select or fetch); HX_S_NO_ROW after the last. */
HALVEXA_API HxResult SqlTable_FetchRow(SqlTable* table, void* record);
HALVEXA_API HxResult SqlTable_Finalize(SqlTable* table);
/* SELECT function(column) FROM table [WHERE whereText] into *value. whereText is the caller's
   own constant condition (1 to 512 characters) or null. */
HALVEXA_API HxResult SqlTable_Aggregate(SqlTable* table, const char* column, uint32_t function, const char* whereText,
                                        int64_t* value, uint32_t distinct);
/* UPDATE of the enabled columns from record, WHERE the list's conditions. */
HALVEXA_API HxResult SqlTable_Update(SqlTable* table, const void* record, SqlWhereList* where);
HALVEXA_API HxResult SqlTable_Delete(SqlTable* table, SqlWhereList* where);

/* Joins of a SELECT over dotted column names. Texts are the caller's constants. */
HALVEXA_API HxResult SqlTable_AddJoinCondition(SqlTable* table, const char* left, const char* right);
HALVEXA_API HxResult SqlTable_AddOuterJoin(SqlTable* table, const char* tableName, const char* onText);
HALVEXA_API HxResult SqlTable_SetJoinBase(SqlTable* table, const char* tableName);
HALVEXA_API HxResult SqlTable_UseExplicitJoin(SqlTable* table, uint32_t on);
HALVEXA_API HxResult SqlTable_ClearJoins(SqlTable* table);

/* Transactions on the table object's connection. Begin reconnects an owning table object from
   its stored parameters (a clone begins on the shared connection). */
HALVEXA_API HxResult SqlTable_BeginTransaction(SqlTable* table);
HALVEXA_API HxResult SqlTable_CommitTransaction(SqlTable* table);
HALVEXA_API HxResult SqlTable_RollbackTransaction(SqlTable* table);

/* Condition lists. The conditions are the columns of table, each compared for equality with its
   field in valueRecord; they start as the columns' enabled flags. combination 2 joins them with
   OR, any other value with AND. baseText (the caller's constant, may be null) is combined with
   them. */
HALVEXA_API HxResult SqlWhereList_Create(SqlWhereList** out, SqlTable* table, const void* valueRecord,
                                         const char* baseText, uint32_t combination);
HALVEXA_API HxResult SqlWhereList_Free(SqlWhereList** list);
HALVEXA_API HxResult SqlWhereList_SetAll(SqlWhereList* list, uint32_t flag);
/* The same as SqlWhereList_SetAll: SqlWhereList_Clear(list, 0) disables every condition. */
HALVEXA_API HxResult SqlWhereList_Clear(SqlWhereList* list, uint32_t flag);
/* reset 1 first sets every flag to (flag != 1). By name when name is set, else by index. */
HALVEXA_API HxResult SqlWhereList_SetCondition(SqlWhereList* list, const char* name, uint32_t index, uint32_t flag,
                                               uint32_t reset);
/* names: "|"-separated, at most 256 characters. reset 1 first sets every flag to (flag == 0). */
HALVEXA_API HxResult SqlWhereList_AddByNames(SqlWhereList* list, const char* names, uint32_t flag, uint32_t reset);
/* Tail text after the WHERE clause (ordering), at most 512 characters. */
HALVEXA_API HxResult SqlWhereList_SetSuffix(SqlWhereList* list, const char* text);
HALVEXA_API HxResult SqlWhereList_SetLimit(SqlWhereList* list, uint32_t n);
/* The condition text (heap, freed with free()) with the values bound on statement from parameter
   number firstParam on. */
HALVEXA_API HxResult SqlWhereList_Build(SqlWhereList* list, DBMSStatement statement, char** text,
                                        uint32_t firstParam);

HALVEXA_END_C

#endif
