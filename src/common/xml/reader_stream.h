// Arrays of the reader handed out element by element, for an owner that keeps them elsewhere.
#pragma once

#include <halvexa/xml_reader.h>

namespace hx_xml {

// Hands each completed occurrence of the array element at path (named as XmlReader_SetElementMode
// names it) to onElement with context and keeps none of them, so that a long array never builds
// up: the enclosing record ends with a count of 0 and no block. The occurrence limits still hold.
// XMLR_E_PATH_NOT_FOUND when no element matches, HX_E_INVALIDARG when it is not an array.
HxResult Reader_StreamArray(XmlReader* r, const char* path, XmlReaderElementFn onElement, void* context);

}  // namespace hx_xml
