// Read-file-record answer data of any shape through the archive answer decoder, then the
// decoded slots through the block builder, as the archive read and its caller do.
#include "device/archring.h"
#include "device/rzkdataitem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = 3 + data[0] % 3;
    QByteArray out;
    const size_t appended = DecodeArchAnswerData(data + 1, size - 1, kind, out);
    if (appended != static_cast<size_t>(out.size()))
        __builtin_trap();
    CRZKDataItemArchBlock block;
    if (BuildArchBlock(kind, out, static_cast<unsigned>(out.size() / ARCH_SLOT_SIZE), block) == ARCH_BLOCK_OK)
        block.DropInvalidRecords();
    return 0;
}
