/* XmlKeyValueDoc: one configuration document in memory, with its named properties and its
   servers, each server with its modules and their initial functions.

   Document format (every element in the reader's default namespace or in none):
     <Configuration>                               the root, once
       <Property Key="k">value</Property>          any number; key up to 64, value up to 256 chars
       <Server Name="n">                           any number; name up to 128 chars
         <Module>                                  any number
           <Name>module</Name>                     exactly one; up to 256 chars
           <InitialFunction>f</InitialFunction>    one or more; up to 128 chars each
         </Module>
       </Server>
     </Configuration>
   Children may come in any order, longer values are cut, other elements are skipped. A Module
   without Name or without InitialFunction, or with two Name elements, fails the load. */
#ifndef HALVEXA_KEYVALUE_DOC_H
#define HALVEXA_KEYVALUE_DOC_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define XMLKV_KEY_SIZE           65
#define XMLKV_VALUE_SIZE         257
#define XMLKV_SERVER_NAME_SIZE   129
#define XMLKV_MODULE_NAME_SIZE   257
#define XMLKV_FUNCTION_SIZE      129
#define XMLKV_PATH_SIZE          384
#define XMLKV_BUCKETS            32
#define XMLKV_READ_CHUNK         1024
#define XMLKV_DECLARATION        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"

/* Result codes of the store (facility 0x803a). */
#define XMLKV_E_OPEN       HX_CODE(0x803a, 0x0001) /* document file cannot be opened */
#define XMLKV_E_NO_KEY     HX_CODE(0x803a, 0x0002)
#define XMLKV_E_NO_SERVER  HX_CODE(0x803a, 0x0004)
#define XMLKV_E_BUILD      HX_CODE(0x803a, 0x0005) /* building the document text failed */
#define XMLKV_E_WRITE      HX_CODE(0x803a, 0x0006) /* writing the document file was incomplete */

/* The records the reader fills: each array's element count lies just before its address. */
typedef struct XmlKvProperty {
    char value[XMLKV_VALUE_SIZE];
    char key[XMLKV_KEY_SIZE];
} XmlKvProperty;

typedef struct XmlKvModule {
    char name[XMLKV_MODULE_NAME_SIZE];
    uint64_t functionCount;
    char (*functions)[XMLKV_FUNCTION_SIZE];
} XmlKvModule;

typedef struct XmlKvServer {
    char name[XMLKV_SERVER_NAME_SIZE];
    uint64_t moduleCount;
    XmlKvModule* modules;
} XmlKvServer;

typedef struct XmlKvRoot {
    uint64_t propertyCount;
    XmlKvProperty* properties;
    uint64_t serverCount;
    XmlKvServer* servers;
} XmlKvRoot;

typedef struct XmlKeyValueDocLoad {
    uint16_t size;    /* sizeof(XmlKeyValueDocLoad) = 396 */
    uint16_t version; /* 1 */
    uint16_t flags;   /* 0 */
    uint32_t reserved;
    char path[XMLKV_PATH_SIZE]; /* terminated, not empty */
} XmlKeyValueDocLoad;
HALVEXA_STATIC_ASSERT(sizeof(XmlKeyValueDocLoad) == 396, "load record layout");

typedef struct XmlKeyValueDoc XmlKeyValueDoc;

HALVEXA_API HxResult XmlKeyValueDoc_Load(XmlKeyValueDoc** doc, const XmlKeyValueDocLoad* args);
/* The value stays owned by the store. */
HALVEXA_API HxResult XmlKeyValueDoc_GetValue(XmlKeyValueDoc* doc, const char* key, const char** value);
HALVEXA_API HxResult XmlKeyValueDoc_GetServer(XmlKeyValueDoc* doc, const char* name, const XmlKvModule** modules,
                                              uint64_t* count);
/* Replaces the value of a key that is present. */
HALVEXA_API HxResult XmlKeyValueDoc_SetValue(XmlKeyValueDoc* doc, const char* key, const char* value);
HALVEXA_API HxResult XmlKeyValueDoc_Save(XmlKeyValueDoc* doc, const char* path);
HALVEXA_API HxResult XmlKeyValueDoc_Free(XmlKeyValueDoc** doc);

HALVEXA_END_C

#endif
