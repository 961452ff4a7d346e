// The front cache of a thread segment: small blocks that its own thread frees
// are kept whole and handed out again to the next request they fit, skipping
// the search of the free lists, the coalescing and the bookkeeping of the
// sub-page heaps. Every block whose size its header holds (16 to 4080 bytes)
// is cached, in last-in-first-out stacks: one per size for the small sizes,
// one per range of sizes for the medium ones (see MEDIUM_BLOCK). A cached block
// is only ever handed out whole (never split), for its own size or, a medium
// block, for a request of its range that it fits (less than a quarter larger
// than that request's block: MEM_FRONT_CACHE::serves_whole holds, its bytes
// beyond the request are its spare bytes), so the cache holds no sizes that its
// thread did not ask for; a request that no cached block fits goes to the
// pages.
//
// A cached block keeps the free pattern over its whole user area (the cache
// lists blocks in stacks of its own, mapped apart from the heap, not inside
// them) and its header reads as free with MEM_BLOCK::CACHED_LINK, so that a
// second release of it, or a write into it, is found as for any freed block.
// Its page still counts it among its used blocks, so a page holding cached
// blocks is never given up, nor trimmed out of the working set (each page
// counts its cached blocks).
//
// How much it keeps: whatever its thread frees, within two bounds that keep the
// heap close to what it would be without the cache. Before the segment takes a
// further mega page for a new block while the cache holds more than a quarter
// of the segment's memory, and at an allocation that the cache cannot serve
// while it holds more bytes than the segment's live blocks (the sizes freed are
// then not the sizes asked for), the older half of the blocks of each stack
// goes back into their pages: the sizes in use keep blocks for their next
// requests.
// The whole cache is flushed when its thread ends and while full validation is
// on (when it is not used). Only the segment's own thread touches its cache.
//
// The fresh run: a request of a cached size that no cached block fits is
// carved from the front of one more cached block, the segment's run, rather
// than searched for in the pages. A run is taken (up to RUN_BYTES) from the
// free block where first fit would have placed that request, and only when
// that block holds at least RUN_MIN_BLOCKS of its size: a request that a
// smaller free block can serve goes to the pages as before, so the run never
// passes over a hole the request fits in when it is taken. A run too small for
// a request goes back into its page (merging with the free space after it) and
// a new one is taken. It is flushed with the cache.
#pragma once

#include "mem/mem_section.h"

#include <cstddef>
#include <cstdint>
#include <cstring>


struct MEM_FRONT_CACHE {
    // Blocks of 16 to LARGEST_BLOCK bytes (header included), one class per size.
    static constexpr size_t LARGEST_BLOCK = 4096 - 16;
    static constexpr size_t CLASSES = LARGEST_BLOCK / 16;
    // Blocks from this size on are medium. A medium stack holds a range of
    // sizes, an eighth to a sixteenth of its sizes wide (16 ranges from 1024 to
    // 4080 bytes): among the 190 medium sizes the stack of one is asked for
    // again only once its blocks have left the processor's caches, the stack of
    // a range soon after a block of it was freed. (Below, the blocks of the 63
    // stacks of one size each are small enough to be reused while cached.)
    static constexpr size_t MEDIUM_BLOCK = 1024;
    // The cache may always hold this many bytes, however few the live blocks.
    static constexpr size_t KEPT_BYTES = 256 * 1024;
    // The segment grows while the cache holds at most this part of its memory.
    static constexpr size_t SHARE_BEFORE_GROWTH = 4;
    // The largest fresh run, and the fewest blocks of a request's size one holds.
    static constexpr size_t RUN_BYTES = 64 * 1024;
    static constexpr size_t RUN_MIN_BLOCKS = 8;

    MEM_FRONT_CACHE() = default;
    MEM_FRONT_CACHE(MEM_FRONT_CACHE const&) = delete;
    MEM_FRONT_CACHE& operator=(MEM_FRONT_CACHE const&) = delete;
    ~MEM_FRONT_CACHE();

    static bool holds_size(size_t block_size) {
        return block_size != 0 && block_size <= LARGEST_BLOCK;
    }
    static size_t class_of(size_t block_size) { return block_size / 16 - 1; }
    // Whether a used block of `block_size` bytes (a size the cache holds) may
    // serve a request of `request` bytes whole: the request fits in it and needs
    // at least an eighth of it. A block resized in place is kept whole by this
    // rule, and so is a medium block handed out for a request of its range: its
    // bytes beyond the request are counted as its spare bytes. (A shrinking
    // block that moved would cost a new block checked and zeroed, a copy and the
    // old block filled with the pattern; below an eighth, the bytes it would
    // keep out of use are worth that.)
    static bool serves_whole(size_t block_size, size_t request) {
        size_t needed = mem_block_size_for(request);
        return holds_size(block_size) && needed <= block_size && 8 * needed >= block_size;
    }
    // The size of the stack that caches a block of `block_size` bytes: its own
    // size, or for a medium one the lower end of its range.
    static size_t stack_size_of(size_t block_size) {
        if (block_size < MEDIUM_BLOCK) {
            return block_size;
        }
        return block_size & ~(medium_step(block_size) - 1);
    }

    bool empty() const { return m_bytes == 0; }
    size_t bytes() const { return m_bytes; }
    // Caches a block; false, doing nothing, when its stack cannot grow.
    bool push(MEM_BLOCK* block, size_t block_size) {
        STACK& s = m_stacks[class_of(stack_size_of(block_size))];
        if (s.count == s.capacity && !grow(s)) {
            return false;
        }
        s.blocks[s.count++] = block;
        m_bytes += block_size;
        return true;
    }
    // The block last cached of those that fit a block of `needed` bytes, its
    // size in *block_size; or null. A small size takes its own stack; a medium
    // one the stack of the range above it (all its blocks fit), else that of
    // its own range when the block last cached there fits (a size asked for
    // again and again).
    MEM_BLOCK* pop(size_t needed, size_t* block_size) {
        STACK* s = &m_stacks[class_of(needed)];
        if (needed >= MEDIUM_BLOCK) {
            s = medium_stack_for(needed);
            if (s == nullptr) {
                return nullptr;
            }
            needed = size_in(*s, s->blocks[s->count - 1]);
        }
        if (s->count == 0) {
            return nullptr;
        }
        *block_size = needed;
        m_bytes -= needed;
        MEM_BLOCK* block = s->blocks[--s->count];
        // The next block of this stack is read and zeroed at its reuse: fetched
        // meanwhile, as blocks freed long ago mostly lie outside the caches.
        if (s->count != 0) {
            __builtin_prefetch(s->blocks[s->count - 1], 1);
        }
        return block;
    }
    // Takes the older blocks of every stack out of the cache, handing each to
    // `take` with its size (`take` must not use the cache): all of them, or the
    // older half (the larger half of an odd count), which the next requests of
    // their sizes would reach last.
    template <typename TAKE> void take_older(bool all, TAKE take) {
        for (STACK& s : m_stacks) {
            uint32_t n = all ? s.count : s.count - s.count / 2;
            for (uint32_t i = 0; i < n; ++i) {
                size_t block_size = size_in(s, s.blocks[i]);
                m_bytes -= block_size;
                take(s.blocks[i], block_size);
            }
            s.count -= n;
            if (s.count != 0) {
                std::memmove(s.blocks, s.blocks + n, s.count * sizeof(MEM_BLOCK*));
            }
        }
    }
    // Gives the storage of the empty stacks back to the system.
    void release_storage();

private:
    // A stack's storage is an anonymous mapping of its own, doubled when full.
    struct STACK {
        MEM_BLOCK** blocks = nullptr; // read only below count
        uint32_t count = 0;
        uint32_t capacity = 0;
    };
    // The width of the range of a medium size: an eighth of the power of two
    // at or below it.
    static size_t medium_step(size_t block_size) {
        return (size_t(1) << (63 - __builtin_clzll(block_size))) / 8;
    }
    // The size of a block of stack s: the stack's own size for a small one;
    // for a medium one its header's, when that lies in the stack's range, else
    // 0, which no block has. (The segment checks the header against the size
    // when it takes the block, so a broken header is reported.)
    size_t size_in(STACK const& s, MEM_BLOCK const* block) const {
        size_t stack_size = static_cast<size_t>(&s - m_stacks + 1) * 16;
        if (stack_size < MEDIUM_BLOCK) {
            return stack_size;
        }
        size_t size = block->size_field();
        return stack_size_of(size) == stack_size ? size : 0;
    }
    // The stack a medium request takes its block from, or null (see pop).
    STACK* medium_stack_for(size_t needed) {
        size_t own = stack_size_of(needed);
        if (own != needed) {
            size_t above = own + medium_step(needed);
            if (above <= LARGEST_BLOCK && m_stacks[class_of(above)].count != 0) {
                return &m_stacks[class_of(above)];
            }
        }
        STACK& s = m_stacks[class_of(own)];
        return s.count != 0 && s.blocks[s.count - 1]->size_field() >= needed ? &s : nullptr;
    }
    static bool grow(STACK& s);
    static void release(STACK& s);

    STACK m_stacks[CLASSES];
    size_t m_bytes = 0;
};
