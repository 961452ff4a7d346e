/*
 * Holds freed large mappings in a fixed array, oldest first, together with their byte total.
 * mem_keep_mapping protects or patterns a mapping and appends it, unmapping the oldest while
 * either bound would be passed. mem_take_kept_mapping takes the smallest mapping that the size
 * fits, trims its front and forgets the slot. Every unmap and every take first checks the free
 * pattern of a patterned mapping.
 */
#include "mem/mem_kept_mapping.h"

#include "mem/mem_free_pattern.h"
#include "mem/mem_section.h"
#include "mem/mem_section_vm.h"
#include "mem/mem_segment_support.h"

#include <sys/mman.h>

namespace {

struct KEPT {
    char* head;
    size_t size;
    bool patterned; // holds the free pattern whole; else PROT_NONE
};
// Oldest first.
KEPT kept[MEM_KEPT_MAPPINGS];
size_t kept_count = 0;
size_t kept_bytes = 0;

// Drops slot i without unmapping it, shifting later slots down so the order stays oldest first.
void forget(size_t i) {
    kept_bytes -= kept[i].size;
    for (size_t j = i + 1; j < kept_count; ++j) {
        kept[j - 1] = kept[j];
    }
    --kept_count;
}

// Reports a write into the mapping since it was kept.
void check(KEPT const& k) {
    // When the fast test fails, the slow pass finds the first changed byte, restores the pattern
    // and reports it.
    if (k.patterned && !mem_holds_free_pattern(k.head, k.size)) {
        MEM_MEGA_PAGE::check_free_pattern_slowly(nullptr, k.head, k.size);
    }
}

void unmap(size_t i) {
    check(kept[i]);
    mem_vfree(kept[i].head, kept[i].size);
    forget(i);
}

} // namespace

void mem_keep_mapping(char* head, size_t size) {
    MEM_ASSERT(mem_critical_section.is_locked());
    if (size > MEM_KEPT_BYTES_LIMIT ||
        (!mem_check_memory && mprotect(head, size, PROT_NONE) != 0)) {
        mem_vfree(head, size);
        return;
    }
    if (mem_check_memory) {
        mem_fill_free_pattern(head, size);
    }
    // Each unmap(0) frees the oldest slot and its bytes, so with four mappings kept the oldest
    // goes before a fifth is added.
    while (kept_count == MEM_KEPT_MAPPINGS || kept_bytes + size > MEM_KEPT_BYTES_LIMIT) {
        unmap(0);
    }
    kept[kept_count++] = KEPT{head, size, mem_check_memory};
    kept_bytes += size;
}

char* mem_take_kept_mapping(size_t size) {
    MEM_ASSERT(mem_critical_section.is_locked());
    size_t best = kept_count;
    for (size_t i = 0; i < kept_count; ++i) {
        // For a 1 MB request, a 1.5 MB mapping qualifies and a 2 MB one does not; among those that
        // qualify, the smallest wins.
        if (kept[i].size >= size && kept[i].size < 2 * size &&
            (best == kept_count || kept[i].size < kept[best].size)) {
            best = i;
        }
    }
    if (best == kept_count) {
        // A block that grows never comes back to the sizes it left.
        for (size_t i = kept_count; i-- > 0;) {
            if (kept[i].size < size) {
                unmap(i);
            }
        }
        return nullptr;
    }
    KEPT taken = kept[best];
    char* head = taken.head + (taken.size - size);
    if (!taken.patterned && mprotect(head, size, PROT_READ | PROT_WRITE) != 0) {
        unmap(best);
        return nullptr;
    }
    check(taken);
    forget(best);
    if (head != taken.head) {
        mem_vfree(taken.head, taken.size - size);
    }
    return head;
}

void mem_release_kept_mappings() {
    MEM_ASSERT(mem_critical_section.is_locked());
    while (kept_count != 0) {
        unmap(kept_count - 1);
    }
}
