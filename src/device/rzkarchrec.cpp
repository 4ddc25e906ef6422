/*
 * Describes the two 32-byte hourly archive record formats to the wire layer, and maps models to
 * record kinds and record kinds to layouts. Each Layout builds its SWireLayout once, as a
 * function-local static, from a name, ARCH_REC_SIZE and a run table. GetArchKind turns a model
 * into a kind, and GetArchLayout turns a kind into a layout. Kinds 4 and 5 share one layout
 * because they differ only in how Temp reads the byte temperatures.
 */
#include "device/rzkarchrec.h"

#include "device/modeltable.h"

#include <cstddef>

namespace {

// The runs match the asserted offsets. {4, 2, 5} spans the five 16-bit temperatures from byte 4 up
// to ev at 14, and {16, 2, 6} spans the six words from wrk_k1 to sigma_t1t0. Single bytes are in
// no run.
constexpr SWireRun kRuns04[] = {{0, 4, 1}, {4, 2, 5}, {16, 2, 6}};
// Here the temperatures are single bytes, so only the packed hour and the words from 16 to 27 form
// runs.
constexpr SWireRun kRuns05[] = {{0, 4, 1}, {16, 2, 6}};

// If a field moves, the build fails instead of the runs silently covering the wrong bytes.
static_assert(offsetof(_ARCH_REC_RZK04, t_0) == 4 && offsetof(_ARCH_REC_RZK04, ev) == 14 &&
              offsetof(_ARCH_REC_RZK04, wrk_k1) == 16 && offsetof(_ARCH_REC_RZK04, sigma_t1t0) == 26 &&
              offsetof(_ARCH_REC_RZK04, tk_tcp) == 28 && offsetof(_ARCH_REC_RZK04, crc) == 31);
static_assert(offsetof(_ARCH_REC_RZK05, t_a) == 4 && offsetof(_ARCH_REC_RZK05, t_1) == 6 &&
              offsetof(_ARCH_REC_RZK05, pi_1) == 12 && offsetof(_ARCH_REC_RZK05, t_cpu) == 15 &&
              offsetof(_ARCH_REC_RZK05, tm_h1) == 16 && offsetof(_ARCH_REC_RZK05, mod_b) == 26 &&
              offsetof(_ARCH_REC_RZK05, d_i) == 28 && offsetof(_ARCH_REC_RZK05, crc) == 31);

}  // namespace

const SWireLayout& _ARCH_REC_RZK04::Layout()
{
    static const SWireLayout l{"_ARCH_REC_RZK04", ARCH_REC_SIZE, kRuns04};
    return l;
}

const SWireLayout& _ARCH_REC_RZK05::Layout()
{
    static const SWireLayout l{"_ARCH_REC_RZK05", ARCH_REC_SIZE, kRuns05};
    return l;
}

int GetArchKind(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return BLOCK_ARCH_RZK04;
    case DEV_RZK05M_03:
        return BLOCK_ARCH_RZK05S;
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
    case DEV_RZK17M_32:
    case DEV_RZK04M_36:
        return BLOCK_ARCH_RZK05;
    default:
        return BLOCK_NONE;
    }
}

const SWireLayout* GetArchLayout(int kind)
{
    switch (kind) {
    case BLOCK_ARCH_RZK04:
        return &_ARCH_REC_RZK04::Layout();
    case BLOCK_ARCH_RZK05S:
    case BLOCK_ARCH_RZK05:
        return &_ARCH_REC_RZK05::Layout();
    default:
        return nullptr;
    }
}

// No kind has size 76, so SetBlock refuses a 76-byte block under any kind.
unsigned GetBlockKindSize(int kind)
{
    switch (kind) {
    case BLOCK_CUR_32:
    case BLOCK_ARCH_RZK04:
    case BLOCK_ARCH_RZK05S:
    case BLOCK_ARCH_RZK05:
        return 32;
    case BLOCK_CUR_64:
        return 64;
    default:
        return 0;
    }
}
