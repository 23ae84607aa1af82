// The configuration document as the reader sees it: the root record holds the property and
// server arrays, a server its modules, a module its name and initial functions.
#include "common/xml/keyvalue_schema.h"

#include <halvexa/keyvalue_doc.h>

#include <cstddef>

namespace hx_xml {
namespace {

constexpr uint32_t kText = XMLR_ENC_TEXT | XMLR_T_TEXT;
constexpr uint32_t kRecord = XMLR_ENC_TEXT | XMLR_T_RECORD;
constexpr int32_t kAny = XMLR_UNBOUNDED;

const XmlElementDesc kModule[] = {
    {XMLR_HEADER | kRecord | XMLR_M_SINGLE, "Module", 0, sizeof(XmlKvModule), 0, 1, nullptr},
    {XMLR_CHILD | kText | XMLR_M_SINGLE, "Name", offsetof(XmlKvModule, name), XMLKV_MODULE_NAME_SIZE, 1, 1, nullptr},
    {XMLR_SIBLING | kText | XMLR_M_ARRAY, "InitialFunction", offsetof(XmlKvModule, functions), XMLKV_FUNCTION_SIZE,
     1, kAny, nullptr},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

const XmlElementDesc kServer[] = {
    {XMLR_HEADER | kRecord | XMLR_M_SINGLE, "Server", 0, sizeof(XmlKvServer), 0, 1, nullptr},
    {XMLR_ATTR | kText | XMLR_M_SINGLE, "Name", offsetof(XmlKvServer, name), XMLKV_SERVER_NAME_SIZE, 0, 1, nullptr},
    {XMLR_CHILD | kRecord | XMLR_M_ARRAY, "Module", offsetof(XmlKvServer, modules), sizeof(XmlKvModule), 0, kAny,
     kModule},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

const XmlElementDesc kProperty[] = {
    {XMLR_HEADER | kText | XMLR_M_SINGLE, "Property", offsetof(XmlKvProperty, value), XMLKV_VALUE_SIZE, 0, 1, nullptr},
    {XMLR_ATTR | kText | XMLR_M_SINGLE, "Key", offsetof(XmlKvProperty, key), XMLKV_KEY_SIZE, 0, 1, nullptr},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

const XmlElementDesc kConfiguration[] = {
    {XMLR_HEADER | kRecord | XMLR_M_SINGLE, "Configuration", 0, sizeof(XmlKvRoot), 1, 1, nullptr},
    {XMLR_CHILD | kRecord | XMLR_M_ARRAY, "Property", offsetof(XmlKvRoot, properties), sizeof(XmlKvProperty), 0,
     kAny, kProperty},
    {XMLR_SIBLING | kRecord | XMLR_M_ARRAY, "Server", offsetof(XmlKvRoot, servers), sizeof(XmlKvServer), 0, kAny,
     kServer},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

}  // namespace

const XmlElementDesc* KeyValue_Schema()
{
    return kConfiguration;
}

}  // namespace hx_xml
