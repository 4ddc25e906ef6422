// Archive read output of any shape handed to the block builder and the record check.
#include "device/rzkdataitem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] % 7;
    const unsigned count = data[1];
    const QByteArray out(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    CRZKDataItemArchBlock block;
    if (BuildArchBlock(kind, out, count, block) == ARCH_BLOCK_OK) {
        block.DropInvalidRecords();
        for (const CRZKDataItem& item : block.GetItems())
            (void)item.GetTimeStamp().ArchText();
    }
    return 0;
}
