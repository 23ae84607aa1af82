// The writer's output: text gathered in 2048-byte chunks (full chunks wait in a queue) and joined
// into one terminated block when the document is finished. The writer reaches it only through
// the operations table, so that another output could take its place.
#pragma once

#include "common/xml/block_pool.h"

#include <cstddef>

namespace hx_xml {

struct OutputOps {
    void (*release)(void* out);
    HxResult (*start)(void* out);                              // one empty chunk
    HxResult (*write)(void* out, const char* text, size_t len);
    HxResult (*finish)(void* out, char** text, size_t* len);  // the text stays the output's
};

constexpr size_t kChunkSize = 2048;

HxResult TextBuffer_Create(void** out, BlockPool* pool);
extern const OutputOps kTextBufferOps;

}  // namespace hx_xml
