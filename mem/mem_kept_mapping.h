// The mappings of the most recently freed large mega pages (pages made for one
// request beyond the default page size), kept for the next large requests that
// they serve without waste. A program that frees large blocks and soon asks
// for blocks of about their sizes again (a copy returned at every call, a
// buffer rebuilt at every pass) then reuses memory already in place, instead
// of unmapping it and faulting in as many fresh pages of the system each time.
//
// Layout and ownership: a few slots, oldest first, each [head, head + size), a
// whole mapping of the own heap's that no page record holds any longer. The
// page table names no page for them, so to the heap their addresses are
// foreign: a release of one is a bad free as for an unmapped address, and no
// usage, leak, callstack or overhead figure counts them (the system-memory
// counter does: they are still mapped). A write through a pointer to a freed
// block is still found: with the memory check on, a kept mapping holds the
// free pattern, checked when it is taken back or unmapped; with it off, it can
// be neither read nor written while kept (PROT_NONE), so that such a write
// faults as it would on the unmapped page. Their pages stay resident either
// way, so taking one back costs no fresh pages.
//
// Bounds: at most MEM_KEPT_MAPPINGS mappings of at most MEM_KEPT_BYTES_LIMIT
// bytes together. A freed page larger than the limit is unmapped at once; one
// that would pass a bound unmaps the oldest kept first. A large request that
// none serves unmaps every kept mapping smaller than it (a block that grows
// never comes back to the sizes it left, so a vector that doubles keeps
// nothing beside its live blocks), and a thread's end unmaps them all.
//
// Reuse: a large page of `size` bytes (a multiple of 64 KB) takes the smallest
// kept mapping of which it needs at least half: size <= kept size < 2 * size.
// The front beyond `size` is unmapped and the end stays where it was, on its
// 64 KB boundary, so the page lies as a fresh mapping of that size would; only
// its contents differ (see MEM_MEGA_PAGE::allocate_mega_page).
//
// Everything here runs under mem_critical_section.
#pragma once

#include <cstddef>

constexpr size_t MEM_KEPT_MAPPINGS = 4;
constexpr size_t MEM_KEPT_BYTES_LIMIT = size_t(64) << 20;

// Keeps the mapping of a freed large page (see Bounds), or unmaps it.
void mem_keep_mapping(char* head, size_t size);
// A kept mapping, trimmed at its front to `size` bytes and writable again,
// when one serves a large page of `size` bytes (see Reuse); else null, the
// kept mappings smaller than `size` being unmapped.
char* mem_take_kept_mapping(size_t size);
// Unmaps every kept mapping.
void mem_release_kept_mappings();
