/*
 * Reverses the bytes of each multi-byte field a layout's run table names, in place, and checks
 * that a layout's runs are well formed.
 */
#include "device/wireconv.h"

#include <algorithm>
#include <vector>

void SwapWireFields(uint8_t* block, size_t size, const SWireLayout& layout)
{
    if (block == nullptr)
        return;
    for (const SWireRun& run : layout.runs) {
        for (size_t i = 0; i < run.count; ++i) {
            const size_t off = run.offset + i * run.width;
            // Stops at the first field that would pass `size`, so that field and all later fields
            // and runs stay unswapped. With size 10, a 4-byte field at offset 8 ends the walk.
            if (off + run.width > size)
                return;
            std::reverse(block + off, block + off + run.width);
        }
    }
}

bool IsLayoutSound(const SWireLayout& layout)
{
    // One flag per record byte marks bytes already claimed by a run, so any overlap fails.
    std::vector<bool> used(layout.size, false);
    for (const SWireRun& run : layout.runs) {
        if ((run.width != 2 && run.width != 4) || run.count == 0)
            return false;
        const size_t end = run.offset + static_cast<size_t>(run.count) * run.width;
        if (end > layout.size)
            return false;
        for (size_t b = run.offset; b < end; ++b) {
            if (used[b])
                return false;
            used[b] = true;
        }
    }
    return true;
}
