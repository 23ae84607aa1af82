// The schema table through which the configuration store reads its documents.
#pragma once

#include <halvexa/xml_reader.h>

namespace hx_xml {
const XmlElementDesc* KeyValue_Schema();
}
