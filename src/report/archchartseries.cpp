/*
 * Maps a device model to its chart lines and turns one record's raw field into the value a line
 * plots. Each line names a record field by id, byte offset and width (word or byte). GetArchSeries
 * picks one of the static tables by model. ArchSeriesValue reads and converts the field, and
 * returns nothing for fault codes and for bytes beyond the record.
 */
#include "report/archchartseries.h"

#include "device/archfield.h"
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "device/valuetext.h"

#include <array>

namespace {

constexpr SArchColumn Word(int id, uint8_t offset)
{
    return {id, offset, AR_WORD};
}

constexpr SArchColumn Byte(int id, uint8_t offset)
{
    return {id, offset, AR_BYTE};
}

// Kind 3 records, models 1 and 6.
const std::array<SArchSeries, 5> kSeries04{{
    {u"Tзд", QColor(0, 0, 0), Word(AF_T_SET, 4)},
    {u"T1", QColor(0, 0, 255), Word(AF_T1, 6)},
    {u"T2", QColor(0, 255, 0), Word(AF_T2, 8)},
    {u"T3", QColor(128, 128, 128), Word(AF_T3, 10)},
    {u"T4", QColor(255, 0, 0), Word(AF_T4, 12)},
}};

// The two-system lines over the byte temperatures of a record family.
constexpr std::array<SArchSeries, 9> TwoSystemSeries(int ta, int tb, int t1, int t2, int t3, int t4, int t5, int t6,
                                                     int tcpu)
{
    // The legend order puts TA with T1 to T4 and TB with T5 and T6, so it does not follow the byte
    // offsets 4 to 11.
    return {{
        {u"TA", QColor(0, 0, 0), Byte(ta, 4)},
        {u"T1", QColor(0, 0, 255), Byte(t1, 6)},
        {u"T2", QColor(0, 128, 0), Byte(t2, 7)},
        {u"T3", QColor(255, 99, 71), Byte(t3, 8)},
        {u"T4", QColor(255, 165, 0), Byte(t4, 9)},
        {u"TB", QColor(0, 0, 0), Byte(tb, 5)},
        {u"T5", QColor(0, 0, 205), Byte(t5, 10)},
        {u"T6", QColor(255, 140, 0), Byte(t6, 11)},
        {u"Tcpu", QColor(255, 0, 255), Byte(tcpu, 15)},
    }};
}

// Kind 4 records (model 2) read their byte temperatures signed, kind 5 records unsigned.
const std::array<SArchSeries, 9> kSeries05 = TwoSystemSeries(AF_K4_TA, AF_K4_TB, AF_K4_T1, AF_K4_T2, AF_K4_T3,
                                                             AF_K4_T4, AF_K4_T5, AF_K4_T6, AF_K4_TCPU);
const std::array<SArchSeries, 9> kSeries0532 = TwoSystemSeries(AF_K5_TA, AF_K5_TB, AF_K5_T1, AF_K5_T2, AF_K5_T3,
                                                               AF_K5_T4, AF_K5_T5, AF_K5_T6, AF_K5_TCPU);
// Only the Tcpu line, read through the kind 5 field at offset 15.
const std::array<SArchSeries, 1> kSeries0436{{
    {u"Tcpu", QColor(255, 0, 255), Byte(AF_K5_TCPU, 15)},
}};

// Lowest 16-bit temperature that is a value; the codes below it report sensor faults.
constexpr int kLowestTemp16 = -8191;

}  // namespace

// The spans point into static tables, so they stay valid for the whole run; an unknown model gets
// an empty span.
std::span<const SArchSeries> GetArchSeries(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return kSeries04;
    case DEV_RZK05M_03:
        return kSeries05;
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
    case DEV_RZK17M_32:
        return kSeries0532;
    case DEV_RZK04M_36:
        return kSeries0436;
    default:
        return {};
    }
}

std::optional<double> ArchSeriesValue(const SArchColumn& field, const CRZKDataItem& record)
{
    const std::span<const uint8_t> bytes{record.Data(), static_cast<size_t>(record.GetBytes().size())};
    // A field that reaches past the record's bytes gives nothing: a byte at offset 15 needs at
    // least 16 bytes, and a word at 12 needs 14.
    if (field.offset + (field.raw == AR_WORD ? 2u : 1u) > bytes.size())
        return std::nullopt;
    const int32_t raw = GetArchColumnRaw(field, bytes);
    const int kind = GetArchFieldValueKind(field.id);
    if (field.raw == AR_WORD) {
        const auto value = static_cast<int16_t>(raw);
        if (value < kLowestTemp16)
            return std::nullopt;
        return RawToValue(kind, value);
    }
    // A byte of 0 is treated as no value before any sign is applied, for signed and unsigned kinds
    // alike.
    if (raw == 0)
        return std::nullopt;
    if (kind == VK_TEMP8_SIGNED) {
        const auto value = static_cast<int8_t>(raw);
        if (value == -128)
            return std::nullopt;
        return RawToValue(kind, value);
    }
    return RawToValue(kind, raw);
}
