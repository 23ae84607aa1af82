/*
 * Collects text piece by piece and joins it into one block at the end. A document runs through
 * Start, then Write as often as needed, then Finish; without a current chunk, as before the first
 * Start or after a successful Finish, Write and Finish return HX_E_FAIL. Chunks come from the
 * caller's block pool, while the joined text comes from malloc. That text belongs to the buffer
 * and lasts until the next Start or Release.
 */
#include "common/xml/text_buffer.h"

#include <halvexa/container.h>

#include <cstdlib>
#include <cstring>

namespace hx_xml {
namespace {

constexpr uint32_t kQueueKind = 3;

struct Chunk {
    size_t used;
    char* data;  // kChunkSize bytes from the pool
};

struct TextBuffer {
    BlockPool* pool;
    ContainerList* full;
    Chunk* cur;
    size_t total;
    char* finished;
};

void FreeChunk(TextBuffer* b, Chunk* c)
{
    // The data goes first, because its address is read from the chunk.
    BlockPool_Free(b->pool, c->data);
    BlockPool_Free(b->pool, c);
}

// Start and Release both pass through here, so a document given up before Finish is cleared as
// well.
void DropChunks(TextBuffer* b)
{
    void* item;
    while (ContainerList_Get(b->full, &item) == HX_OK)
        FreeChunk(b, static_cast<Chunk*>(item));
    if (b->cur)
        FreeChunk(b, b->cur);
    b->cur = nullptr;
    b->total = 0;
}

HxResult NewChunk(TextBuffer* b)
{
    auto* c = static_cast<Chunk*>(BlockPool_Alloc(b->pool, sizeof(Chunk)));
    char* data = c ? static_cast<char*>(BlockPool_Alloc(b->pool, kChunkSize)) : nullptr;
    // One test covers both allocations, since data is also null when the chunk itself could not be
    // had.
    if (!data) {
        BlockPool_Free(b->pool, c);
        return HX_E_NOMEM;
    }
    c->data = data;
    b->cur = c;
    return HX_OK;
}

void Release(void* out)
{
    auto* b = static_cast<TextBuffer*>(out);
    // The queue must still exist while its chunks are taken out, so it is destroyed afterwards.
    DropChunks(b);
    ContainerList_Destroy(&b->full);
    std::free(b->finished);
    std::free(b);
}

HxResult Start(void* out)
{
    auto* b = static_cast<TextBuffer*>(out);
    DropChunks(b);
    std::free(b->finished);
    b->finished = nullptr;
    return NewChunk(b);
}

HxResult Write(void* out, const char* text, size_t len)
{
    auto* b = static_cast<TextBuffer*>(out);
    if (!b->cur)
        return HX_E_FAIL;
    while (len) {
        // A full chunk is queued only when more text arrives. Writing 5000 bytes after Start
        // queues two chunks of 2048 and leaves 904 in the current one.
        if (b->cur->used == kChunkSize) {
            if (ContainerList_Add(b->full, b->cur) != HX_OK)
                return HX_E_NOMEM;
            // The queue holds the chunk now. If NewChunk fails, cur must not still point to it, or
            // DropChunks would free it twice.
            b->cur = nullptr;
            if (NewChunk(b) != HX_OK)
                return HX_E_NOMEM;
        }
        size_t n = kChunkSize - b->cur->used < len ? kChunkSize - b->cur->used : len;
        std::memcpy(b->cur->data + b->cur->used, text, n);
        b->cur->used += n;
        b->total += n;
        text += n;
        len -= n;
    }
    return HX_OK;
}

HxResult Finish(void* out, char** text, size_t* len)
{
    auto* b = static_cast<TextBuffer*>(out);
    if (!b->cur)
        return HX_E_FAIL;
    // Allocated before any chunk is taken out, so a failure here leaves the text whole and Finish
    // can be called again.
    char* all = static_cast<char*>(std::malloc(b->total + 1));
    if (!all)
        return HX_E_NOMEM;
    size_t pos = 0;
    void* item;
    // The join relies on the queue returning chunks in the order they were added; the current
    // chunk holds the end of the text and is copied last.
    while (ContainerList_Get(b->full, &item) == HX_OK) {
        auto* c = static_cast<Chunk*>(item);
        std::memcpy(all + pos, c->data, c->used);
        pos += c->used;
        FreeChunk(b, c);
    }
    std::memcpy(all + pos, b->cur->data, b->cur->used);
    pos += b->cur->used;
    all[pos] = 0;
    FreeChunk(b, b->cur);
    // With no current chunk a second Finish fails rather than replacing the text already handed
    // out.
    b->cur = nullptr;
    b->total = 0;
    b->finished = all;
    *text = all;
    *len = pos;
    return HX_OK;
}

}  // namespace

const OutputOps kTextBufferOps = {Release, Start, Write, Finish};

HxResult TextBuffer_Create(void** out, BlockPool* pool)
{
    auto* b = static_cast<TextBuffer*>(ZeroAlloc(sizeof(TextBuffer)));
    if (!b)
        return HX_E_NOMEM;
    // The pool is borrowed: Release returns chunks to it but does not free it, so it must outlive
    // the buffer.
    b->pool = pool;
    ContainerListCreateArgs args{sizeof(ContainerListCreateArgs), kQueueKind, nullptr};
    if (ContainerList_Create(&b->full, &args) != HX_OK) {
        std::free(b);
        return HX_E_NOMEM;
    }
    *out = b;
    return HX_OK;
}

}  // namespace hx_xml
