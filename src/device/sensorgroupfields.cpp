// Field tables of the sensor settings groups, one per model layout.
#include "device/sensorgroupfields.h"

#include "device/modeltable.h"
#include "device/wireconv.h"

#include <algorithm>

namespace {

using Choices = std::span<const char16_t* const>;

constexpr ESysPage S = SYS_PAGE_SENSORS;

constexpr const char16_t* kContacts[] = {u"Размыкание", u"Замыкание"};
constexpr const char16_t* kSensorTypes[] = {u"Pt1000", u"Pt500"};
constexpr const char16_t* kPressureRanges[] = {u"Нет",     u"0,16 МПа", u"0,25 МПа", u"0,40 МПа",
                                               u"0,60 МПа", u"1,0 МПа",  u"1,6 МПа",  u"2,5 МПа"};
constexpr const char16_t* kInputSchemes[] = {u"1", u"2", u"3"};

// Discrete input Dn (1..6) in bit n - 1 of a byte.
constexpr SSysField Input(uint8_t offset, uint8_t n, const char16_t* label)
{
    // Controls run 1209..1214 for D1..D6, matching kInputs, and all six share one byte: D3, for
    // example, is bit 2 of that byte under control 1211.
    return {S, static_cast<uint16_t>(1208 + n), offset, 8, SF_BIT_LIST, 1, label, nullptr, kContacts, false, false,
            static_cast<uint8_t>(n - 1)};
}

constexpr SSysField List8(uint16_t control, uint8_t offset, const char16_t* label, Choices choices)
{
    // List8 covers one byte and List16 a whole 16-bit register; kSens0532 uses both, with P1 at
    // bytes 8..9 and P2 at byte 11.
    return {S, control, offset, 8, SF_LIST, 1, label, nullptr, choices, false, false};
}

constexpr SSysField List16(uint16_t control, uint8_t offset, const char16_t* label, Choices choices)
{
    return {S, control, offset, 16, SF_LIST, 1, label, nullptr, choices, false, false};
}

// Temperature correction n (1..6), hundredths of a degree.
constexpr SSysField Offset(uint8_t n, const char16_t* label)
{
    // Controls 1201..1206 sit at offsets 16, 18, ... 26 with scale 100: T3 is control 1203 in
    // bytes 20..21.
    return {S, static_cast<uint16_t>(1200 + n), static_cast<uint8_t>(14 + 2 * n), 16, SF_NUMBER, 100, label,
            nullptr, {}, false, false};
}

// A 16-bit list at offset 4, absent from the kSens05 and kSens04P tables.
constexpr SSysField Scheme{S, 1265, 4, 16, SF_LIST_PLUS1, 1, u"Схема входа", nullptr, kInputSchemes, false, false};

// Adjacent u-literals join, so DKS_OFFSETS(u"Смещение ") labels T1 "Смещение Т1", while an empty
// prefix leaves only the sensor name.
#define DKS_INPUTS(byte)                                                                                       \
    Input(byte, 1, u"D1"), Input(byte, 2, u"D2"), Input(byte, 3, u"D3"), Input(byte, 4, u"D4"),                \
        Input(byte, 5, u"D5"), Input(byte, 6, u"D6")
#define DKS_OFFSETS(prefix)                                                                                    \
    Offset(1, prefix u"Т1"), Offset(2, prefix u"Т2"), Offset(3, prefix u"Т3"), Offset(4, prefix u"Т4"),        \
        Offset(5, prefix u"Т5"), Offset(6, prefix u"Т6")

// Model type 2, _SENS_RZK05.
constexpr SSysField kSens05[]{
    // The fields stay in block order: inputs in byte 5, type at 7, P1 at 9, P2 at 11, then the
    // corrections at 16..27.
    DKS_INPUTS(5),
    List8(1200, 7, u"Тип", kSensorTypes),
    List8(1207, 9, u"P1", kPressureRanges),
    List8(1208, 11, u"P2", kPressureRanges),
    DKS_OFFSETS(u"Смещение "),
};

// Model types 3 and 7, _SENS_RZK0432: no pressure sensors.
constexpr SSysField kSens0432[]{
    Scheme,
    DKS_INPUTS(7),
    List8(1200, 15, u"Тип", kSensorTypes),
    DKS_OFFSETS(u""),
};

// Model type 4, _SENS_RZK0532: the inputs and the sensor type where types 3 and 7 keep them, the
// pressure transducers in the registers where type 2 keeps them (P1 is a whole register here).
constexpr SSysField kSens0532[]{
    Scheme,
    DKS_INPUTS(7),
    List16(1207, 8, u"P1", kPressureRanges),
    List8(1208, 11, u"P2", kPressureRanges),
    List8(1200, 15, u"Тип", kSensorTypes),
    DKS_OFFSETS(u"Смещение "),
};

// Model type 5, _SENS_RZK1732: type 4 plus the outside temperature assumed while T2 fails.
constexpr SSysField kSens1732[]{
    // The extra field 1266 occupies bytes 28..29, which is why this block has 30 bytes and the
    // others 28.
    Scheme,
    DKS_INPUTS(7),
    List16(1207, 8, u"P1", kPressureRanges),
    List8(1208, 11, u"P2", kPressureRanges),
    List8(1200, 15, u"Тип", kSensorTypes),
    DKS_OFFSETS(u"Смещение "),
    {S, 1266, 28, 16, SF_NUMBER, 1, u"Тнв при ошибке T2", nullptr, {}, false, false},
};

// Model 6, _SENS_RZK04P: the corrections of T1..T4 in tenths of a degree, each in the low byte of
// its register like the other single-byte settings of the single-loop family.
constexpr SSysField Tenths(uint16_t control, uint8_t offset, const char16_t* label)
{
    // Odd offsets 1, 3, 5 and 7 are the low bytes of the first four registers, and scale 10 stands
    // against 100 for the two-system corrections.
    return {S, control, offset, 8, SF_NUMBER, 10, label, nullptr, {}, false, false, 0, true};
}
constexpr SSysField kSens04P[]{
    Tenths(1201, 1, u"T1"),
    Tenths(1202, 3, u"T2"),
    Tenths(1203, 5, u"T3"),
    Tenths(1204, 7, u"T4"),
};

#undef DKS_INPUTS
#undef DKS_OFFSETS

// These numbers repeat those the helpers generate: 1208 + n for the inputs and 1200 + n for the
// corrections.
constexpr uint16_t kInputs[] = {1209, 1210, 1211, 1212, 1213, 1214};
constexpr uint16_t kType[] = {1200};
constexpr uint16_t kPressure[] = {1207, 1208};
constexpr uint16_t kOffsets[] = {1201, 1202, 1203, 1204, 1205, 1206};
constexpr uint16_t kScheme[] = {1265};
constexpr uint16_t kTypeAndAir[] = {1200, 1266};
constexpr uint16_t kT1T4[] = {1201, 1202, 1203, 1204};

constexpr const char16_t* kInputsTitle = u"Дискретные входы";
constexpr const char16_t* kTempTitle = u"Датчики температуры";
constexpr const char16_t* kPressureTitle = u"Датчики давления";
constexpr const char16_t* kCorrectionTitle = u"Корректировка температур";

constexpr SSensSection kSections05[]{
    {kInputsTitle, kInputs}, {kTempTitle, kType}, {kPressureTitle, kPressure}, {kCorrectionTitle, kOffsets}};
// Models 3 and 7 have no pressure section and title their corrections differently; a null title
// puts Scheme directly on the page.
constexpr SSensSection kSections0432[]{
    {nullptr, kScheme}, {kInputsTitle, kInputs}, {kTempTitle, kType}, {u"Смещение нуля", kOffsets}};
constexpr SSensSection kSections0532[]{{nullptr, kScheme},
                                       {kInputsTitle, kInputs},
                                       {kTempTitle, kType},
                                       {kPressureTitle, kPressure},
                                       {kCorrectionTitle, kOffsets}};
constexpr SSensSection kSections1732[]{{nullptr, kScheme},
                                       {kInputsTitle, kInputs},
                                       {kTempTitle, kTypeAndAir},
                                       {kPressureTitle, kPressure},
                                       {kCorrectionTitle, kOffsets}};
constexpr SSensSection kSections04P[]{{kTempTitle, kT1T4}};

// Model 6: every settings byte but those of T1..T4.
constexpr uint8_t kCompared04P[] = {0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// Two-system blocks keep the time of writing at byte 0 and have no check word (-1), while model 6
// has the time at 32 and the check word at 36. Model 6's compared list adds the high bytes 0, 2, 4
// and 6 of the T1..T4 registers plus bytes 8..31, so with its four fields all 32 setting bytes
// count. Model 1 has no entry, so every lookup for it returns nullptr.
constexpr SSensGroupLayout kLayouts[]{
    {DEV_RZK05M_03, 28, 0, -1, kSens05, kSections05, {}},
    {DEV_RZK04M_32, 28, 0, -1, kSens0432, kSections0432, {}},
    {DEV_RZK04M_36, 28, 0, -1, kSens0432, kSections0432, {}},
    {DEV_RZK05M_32, 28, 0, -1, kSens0532, kSections0532, {}},
    {DEV_RZK17M_32, 30, 0, -1, kSens1732, kSections1732, {}},
    {DEV_RZK04P_03, 40, 32, 36, kSens04P, kSections04P, kCompared04P},
};

// The span owns nothing, so it must not outlive a or any change to it.
std::span<const uint8_t> Bytes(const QByteArray& a)
{
    return {ByteData(a), static_cast<size_t>(a.size())};
}

}  // namespace

const SSensGroupLayout* GetSensGroupLayout(int type_dev)
{
    // A linear scan; each model code appears at most once in kLayouts.
    for (const SSensGroupLayout& layout : kLayouts) {
        if (layout.type_dev == type_dev)
            return &layout;
    }
    return nullptr;
}

// Null when the model has no layout or the control is not among its fields; a hit points into a
// static table.
const SSysField* FindSensField(int type_dev, int control)
{
    const SSensGroupLayout* layout = GetSensGroupLayout(type_dev);
    if (!layout)
        return nullptr;
    const auto it = std::find_if(layout->fields.begin(), layout->fields.end(),
                                 [control](const SSysField& f) { return f.control == control; });
    return it == layout->fields.end() ? nullptr : &*it;
}

QByteArray BuildSensGroupBlock(int type_dev, const CSysFieldValues& values, const QByteArray& lastRead)
{
    const SSensGroupLayout* layout = GetSensGroupLayout(type_dev);
    if (!layout)
        return {};
    // Any other size, empty included, restarts from a zeroed block of the right size; that block
    // passes this check, so the recursion stops after one level.
    if (lastRead.size() != layout->size)
        return BuildSensGroupBlock(type_dev, values, QByteArray(layout->size, '\0'));
    QByteArray block = lastRead;
    auto clear = [&block](int from, int count) { block.replace(from, count, QByteArray(count, '\0')); };
    clear(layout->timeOffset, 4);
    if (layout->checkOffset >= 0)
        clear(layout->checkOffset, 4);
    for (const SSysField& f : layout->fields) {
        // A bit field clears only its own bit, so the other inputs and the unnamed bits of a
        // shared byte keep their last-read state: D3 in byte 7, for example, clears mask 0x04.
        if (f.kind == SF_BIT_LIST)
            block[f.offset] = static_cast<char>(block[f.offset] & ~(1 << f.bit));
        else
            clear(f.offset, f.bits / 8);
    }
    // Writing comes in a second pass after all the clearing, so clearing one input of a shared
    // byte cannot undo another input already written.
    for (const SSysField& f : layout->fields) {
        if (values.Has(f.page, f.control))
            WriteShownValue(f, values.Get(f.page, f.control), block);
    }
    return block;
}

bool FillSensGroupFields(int type_dev, const QByteArray& block, CSysFieldValues& values)
{
    const SSensGroupLayout* layout = GetSensGroupLayout(type_dev);
    if (!layout || block.size() != layout->size)
        return false;
    const std::span<const uint8_t> bytes = Bytes(block);
    // The values are reset before filling, so no control left from an earlier block remains.
    values = CSysFieldValues();
    // The time of writing is read at the layout's timeOffset: byte 0, or 32 for model 6.
    values.timeWritten = _DATE_TIME_RZK::FromRaw(HostU32(bytes.data() + layout->timeOffset));
    for (const SSysField& f : layout->fields)
        values.Set(f.page, f.control, ReadShownValue(f, bytes));
    return true;
}

bool SensGroupsDiffer(int type_dev, const QByteArray& a, const QByteArray& b)
{
    const SSensGroupLayout* layout = GetSensGroupLayout(type_dev);
    if (!layout || a.size() != layout->size || b.size() != layout->size)
        return true;
    // The extra bytes are compared raw; for the two-system models this list is empty.
    for (uint8_t at : layout->comparedBytes) {
        if (a[at] != b[at])
            return true;
    }
    const std::span<const uint8_t> ba = Bytes(a);
    const std::span<const uint8_t> bb = Bytes(b);
    // Each field is compared through ReadFieldCode on both blocks, so the time and check bytes,
    // which no field covers, never make blocks differ.
    return std::any_of(layout->fields.begin(), layout->fields.end(),
                       [&](const SSysField& f) { return ReadFieldCode(f, ba) != ReadFieldCode(f, bb); });
}
