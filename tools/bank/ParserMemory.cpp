#include "tools/bank/ParserMemory.hpp"

#include <sys/mman.h>

#include <cstddef>
#include <new>

#include <pugixml.hpp>

namespace bank {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} << 20;
constexpr std::size_t kAlign = alignof(std::max_align_t);

// A chunk starts with this; every block in it starts with a pointer to the chunk, so a block
// freed finds the chunk it came from.
struct Chunk {
    std::size_t used = 0;  // bytes handed out from the start, this header included
    std::size_t live = 0;   // blocks not yet freed
    std::size_t bytes = 0;  // its size, a chunk's or that of the one block larger than a chunk
};
struct alignas(kAlign) BlockHead {
    Chunk* chunk;
    std::size_t bytes;  // this head included
};

constexpr std::size_t Round(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
constexpr std::size_t kChunkHead = Round(sizeof(Chunk));

// One thread only, as the tool is.
Chunk* current = nullptr;
std::size_t inUse = 0;

Chunk* NewChunk(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint: a kernel without huge pages ignores it
    return new (p) Chunk{kChunkHead, 0, bytes};
}

void* Allocate(std::size_t size) {
    const std::size_t need = Round(sizeof(BlockHead)) + Round(size);
    Chunk* chunk = nullptr;
    if (need > kChunkBytes - kChunkHead) {
        chunk = NewChunk(kChunkHead + need);
    } else {
        if (!current || current->used + need > current->bytes) {
            Chunk* fresh = NewChunk(kChunkBytes);
            if (!fresh) return nullptr;
            // The chunk given up goes now if nothing in it is still held.
            if (current && current->live == 0) munmap(current, current->bytes);
            current = fresh;
        }
        chunk = current;
    }
    if (!chunk) return nullptr;
    auto* head = reinterpret_cast<BlockHead*>(reinterpret_cast<char*>(chunk) + chunk->used);
    head->chunk = chunk;
    head->bytes = need;
    chunk->used += need;
    ++chunk->live;
    inUse += need;
    return head + 1;
}

void Deallocate(void* block) {
    if (!block) return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    Chunk* chunk = head->chunk;
    inUse -= head->bytes;
    if (--chunk->live > 0) return;
    if (chunk == current) {
        chunk->used = kChunkHead;  // empty again: the next blocks start from the top
    } else {
        munmap(chunk, chunk->bytes);
    }
}

}  // namespace

void UseChunksForParser() { pugi::set_memory_management_functions(Allocate, Deallocate); }

std::size_t ParserBytesInUse() { return inUse; }

}  // namespace bank
