// Fuzzes the answer decoder in both framings. The first input byte picks the framing (odd:
// RTU, even: ASCII); the rest is what came over the line.
#include "link/mbframe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = (data[0] & 1) ? ModBus::MODE_RTU : ModBus::MODE_ASCII;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;

    ModBus::CMBFrameAnswerBase answer;
    answer.SetMode(mode);
    if (!answer.ParseAnswer(bytes, count)) {
        if (answer.IsValid() || answer.GetDataLen() != 0 || answer.GetFrameLen() != 0)
            std::abort();
        return 0;
    }
    // A decoded answer keeps the bytes as they came and the data between function and checksum.
    // Function byte 0 (or 0x80) decodes, but such a frame is no Modbus packet.
    if (answer.GetFrameLen() != count || answer.IsValid() != (answer.GetFunction() != 0))
        std::abort();
    const size_t adu = mode == ModBus::MODE_RTU ? count - 2 : (count - 3) / 2 - 1;
    if (answer.GetDataLen() != adu - 2)
        std::abort();
    if (!answer.IsNormal() && answer.GetExceptionCode() != answer.Data()[0])
        std::abort();
    if (answer.GetFunction() & 0x80)
        std::abort();
    return 0;
}
