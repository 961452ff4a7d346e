// Cost of the diagnostics on an allocation workload through the wrappers: a
// mixed-size working set from several sites, built up and released in
// scrambled order, with tracking off, on, and on with call-stack capture.
#include "mem/mem_callstack.h"
#include "mem/mem_track.h"
#include "mem_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Small {
    char payload[24];
};
struct Medium {
    char payload[200];
};
struct Large {
    char payload[3000];
};

// The benchmark's first argument picks the mode: OFF leaves tracking off, TRACKED turns it on, and
// CALLSTACKS also asks for call-stack capture.
enum MODE { OFF, TRACKED, CALLSTACKS };

// Picks size and memory unit by kind % 3, so consecutive indices cycle through all three; index 4
// gives 4 % 3 = 1, a Medium charged to IPMAN.
void* allocate(unsigned kind) {
    switch (kind % 3) {
    case 0:
        return MEM_NEW(ACF, Small)();
    case 1:
        return MEM_NEW(IPMAN, Medium)();
    default:
        return MEM_NEW(MDB, Large)();
    }
}

// Each iteration allocates `live` blocks in index order and frees them in one shuffled order. The
// tracker flags are saved first and restored after, so the next run starts from the earlier
// settings.
void workload(benchmark::State& state) {
    auto const mode = static_cast<MODE>(state.range(0));
    size_t const live = static_cast<size_t>(state.range(1));
    bool const saved_track = MEM_TRACKER::s_track_memory;
    bool const saved_callstack = MEM_TRACKER::s_track_callstack;
    MEM_TRACKER::s_track_memory = mode != OFF;
    if (mode == CALLSTACKS) {
        mem_create_callstack_maps();
    }
    // Capture is turned on only when the maps exist; if mem_callstack_map stays null, a CALLSTACKS
    // run measures tracking alone.
    MEM_TRACKER::s_track_callstack = mode == CALLSTACKS && mem_callstack_map != nullptr;

    std::vector<void*> blocks(live);
    std::vector<size_t> order(live);
    for (size_t i = 0; i < live; ++i) {
        order[i] = i;
    }
    // The fixed seed gives every iteration, and every mode with the same live count, the same
    // release order.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    for (auto _ : state) {
        for (size_t i = 0; i < live; ++i) {
            blocks[i] = allocate(static_cast<unsigned>(i));
        }
        for (size_t i : order) {
            ::operator delete(blocks[i]);
        }
    }
    // One item is one block allocated and freed, so 1000 live blocks over 500 iterations report
    // 500,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * live));
    MEM_TRACKER::s_track_memory = saved_track;
    MEM_TRACKER::s_track_callstack = saved_callstack;
}

} // namespace

// Five runs: all three modes at 1000 live blocks, and off and tracked at 20000.
BENCHMARK(workload)
    ->ArgNames({"mode", "live"})
    ->Args({OFF, 1000})
    ->Args({TRACKED, 1000})
    ->Args({CALLSTACKS, 1000})
    ->Args({OFF, 20000})
    ->Args({TRACKED, 20000});

BENCHMARK_MAIN();
