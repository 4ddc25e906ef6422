/*
 * Describes the current-data blocks to the wire layer in three sizes: 32, 64 and 76 bytes.
 * GetCurDataLayout maps a model to its layout, and GetCurDataSize and SwapCurData both build on
 * that lookup. SwapCurData refuses a block whose size is not exactly the layout's, and otherwise
 * converts the multi-byte fields in place. The static asserts keep the struct offsets aligned with
 * the run tables.
 */
#include "device/rzkcurdata.h"

#include "device/modeltable.h"

#include <cstddef>

namespace {

// Twelve 16-bit words, covering bytes 8..31 from flgs to t_4.
constexpr SWireRun kRuns04[] = {{8, 2, 12}};
// Twenty words from byte 8 to 47 (res36 and res38 included), then the four 32-bit counters at
// 48..63.
constexpr SWireRun kRuns05[] = {{8, 2, 20}, {48, 4, 4}};
// Bytes 38 and 39 are single bytes here, so the word run stops at t_nv_calc and resumes at d_i
// (40). The six bytes of res66 are skipped before ao_pos_a at 72.
constexpr SWireRun kRuns1732[] = {{8, 2, 15}, {40, 2, 4}, {48, 4, 4}, {64, 2, 1}, {72, 2, 2}};

static_assert(offsetof(_CUR_DATA_RZK04, flgs) == 8 && offsetof(_CUR_DATA_RZK04, t_o) == 20 &&
              offsetof(_CUR_DATA_RZK04, t_4) == 30);
static_assert(offsetof(_CUR_DATA_RZK05, t_cpu) == 16 && offsetof(_CUR_DATA_RZK05, t_6) == 34 &&
              offsetof(_CUR_DATA_RZK05, d_i) == 40 && offsetof(_CUR_DATA_RZK05, pi_2) == 46 &&
              offsetof(_CUR_DATA_RZK05, op_tm_p1) == 48);
static_assert(offsetof(_CUR_DATA_RZK1732, t_nv_calc) == 36 && offsetof(_CUR_DATA_RZK1732, src_t_nv) == 39 &&
              offsetof(_CUR_DATA_RZK1732, res64) == 64 && offsetof(_CUR_DATA_RZK1732, ao_pos_a) == 72 &&
              offsetof(_CUR_DATA_RZK1732, ao_pos_b) == 74);

}  // namespace

const SWireLayout& _CUR_DATA_RZK04::Layout()
{
    static const SWireLayout l{"_CUR_DATA_RZK04", 32, kRuns04};
    return l;
}

const SWireLayout& _CUR_DATA_RZK05::Layout()
{
    static const SWireLayout l{"_CUR_DATA_RZK05", 64, kRuns05};
    return l;
}

const SWireLayout& _CUR_DATA_RZK1732::Layout()
{
    static const SWireLayout l{"_CUR_DATA_RZK1732", 76, kRuns1732};
    return l;
}

const SWireLayout* GetCurDataLayout(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return &_CUR_DATA_RZK04::Layout();
    case DEV_RZK05M_03:
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
    case DEV_RZK04M_36:
        return &_CUR_DATA_RZK05::Layout();
    case DEV_RZK17M_32:
        return &_CUR_DATA_RZK1732::Layout();
    default:
        return nullptr;
    }
}

unsigned GetCurDataSize(int type_dev)
{
    const SWireLayout* l = GetCurDataLayout(type_dev);
    // Returns 0 for a model without a layout.
    return l != nullptr ? l->size : 0u;
}

bool SwapCurData(int type_dev, QByteArray& block)
{
    const SWireLayout* l = GetCurDataLayout(type_dev);
    // The check covers both an unknown model and a length mismatch, and nothing is touched on
    // failure. For example, a 64-byte block for the 76-byte model is refused.
    if (l == nullptr || block.size() != l->size)
        return false;
    SwapWireFields(reinterpret_cast<uint8_t*>(block.data()), static_cast<size_t>(block.size()), *l);
    return true;
}
