/*
 * Converts between a model's system settings block and the per-page values its parameter pages
 * show, driven by the field table GetSysLayout returns for the model. Reading goes ReadFieldCode
 * then CodeToShown; writing goes ShownToCode then ScaleToField into WriteShownValue, so both
 * directions share one code-to-shown rule per field kind. BuildSystemBlock and FillSystemFields
 * walk the same layout in opposite directions. Besides the fields, they carry the system kind
 * byte, byte 4 where the layout keeps it, and the weekly hours at every second byte from
 * weekOffset. SystemBlocksDiffer compares two blocks over the same layout, and CSysFieldValues
 * holds the page values keyed by (page, control).
 */
#include "device/systemblock.h"

#include "device/modeltable.h"
#include "device/wireconv.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares decoded codes rather than raw bytes, so a bit-list field compares only its own bit and
// a 16-bit field compares both of its bytes.
bool FieldsEqual(std::span<const uint8_t> a, std::span<const uint8_t> b, const SSysField& f)
{
    return ReadFieldCode(f, a) == ReadFieldCode(f, b);
}

// The list item a stored code selects when the page shows it.
double CodeToItem(const SSysField& f, int32_t code)
{
    // Example: a plus-one list storing code 3 selects item 2. With clampToChoices and six choices,
    // code 0 gives item -1, clamped to 0, and code 9 gives item 8, clamped to 5.
    const int32_t item = f.kind == SF_LIST_PLUS1 ? code - 1 : code;
    // Without clamping, an out-of-range item passes through unchanged, and FormatFieldCode then
    // shows the raw code instead of an item.
    if (f.clampToChoices && !f.choices.empty())
        return std::clamp<int32_t>(item, 0, static_cast<int32_t>(f.choices.size()) - 1);
    return item;
}

double CodeToShown(const SSysField& f, int32_t code)
{
    switch (f.kind) {
    case SF_NUMBER:
        // Example: scale 100 and code 2950 show 29.5, while scale 1 shows the code itself.
        return static_cast<double>(code) / f.scale;
    case SF_LIST:
    case SF_LIST_PLUS1:
    case SF_BIT_LIST:
        return CodeToItem(f, code);
    case SF_CHECK:
        return code != 0 ? 1.0 : 0.0;
    }
    // Reached only for a kind value outside the enum.
    return 0.0;
}

int32_t ShownToCode(const SSysField& f, double shown)
{
    switch (f.kind) {
    case SF_NUMBER:
        // Only number fields pass signedByte, so lists are kept within their unsigned or signed
        // 16-bit range and never read as signed bytes.
        return ScaleToField(shown, f.scale, f.bits, f.unsignedWord, f.signedByte);
    case SF_LIST:
        return ScaleToField(shown, 1, f.bits, f.unsignedWord);
    case SF_LIST_PLUS1:
        // The inverse of CodeToItem: item 2 of a plus-one list stores 3.
        return ScaleToField(shown + 1.0, 1, f.bits, f.unsignedWord);
    case SF_CHECK:
    case SF_BIT_LIST:
        // Any nonzero shown value stores 1; for a bit list, WriteShownValue then shifts that 1 to
        // field.bit.
        return shown != 0.0 ? 1 : 0;
    }
    return 0;
}

// Counts the factors of ten: scale 1000 gives 3 decimals, 100 gives 2, 10 gives 1 and 1 gives 0.
int DecimalsOfScale(unsigned scale)
{
    int decimals = 0;
    for (unsigned s = scale; s >= 10; s /= 10)
        ++decimals;
    return decimals;
}

// These two bytes are in no field table, so the build, fill and compare code handle them by
// offset: the system kind at byte 5, and byte 4 for layouts that keep it.
constexpr int kKindOffset = 5;
constexpr int kByte4Offset = 4;

// Wraps the array's bytes as a span so the QByteArray overloads can forward to the span versions.
std::span<const uint8_t> Bytes(const QByteArray& a)
{
    return {ByteData(a), static_cast<size_t>(a.size())};
}

}  // namespace

int32_t ScaleToField(double value, unsigned scale, unsigned bits, bool unsignedWord, bool signedByte)
{
    // The range follows the field width: a signed byte takes -128..127, an 8-bit or unsigned
    // 16-bit field starts at 0, and a signed 16-bit field takes -32768..32767.
    const double lo = signedByte ? -128.0 : bits == 8 || unsignedWord ? 0.0 : -32768.0;
    const double hi = signedByte ? 127.0 : bits == 8 ? 255.0 : unsignedWord ? 65535.0 : 32767.0;
    // A NaN would pass through the clamp into an undefined cast, so it stores 0 instead.
    if (std::isnan(value))
        return 0;
    const double scaled = value * scale;
    // Decimal fractions such as 0.29 have no exact binary form; their product lands a hair off
    // the whole number the user typed, which truncation alone would turn into the step below.
    const double nearest = std::round(scaled);
    // Example: 0.29 × 100 = 28.999… lies within 1e-6 of 29 and stores 29, while -1.57 × 10 = -15.7
    // is not near a whole number and truncates toward zero to -15.
    const double stored = std::fabs(scaled - nearest) < 1e-6 ? nearest : std::trunc(scaled);
    // Out-of-range input stops at the nearest limit: 400.0 with scale 100 in a signed 16-bit field
    // gives 40000, which becomes 32767.
    return static_cast<int32_t>(std::clamp(stored, lo, hi));
}

int32_t ReadFieldCode(const SSysField& field, std::span<const uint8_t> block)
{
    // A bit list reads only its own bit, so the other bits of that byte never affect the code.
    if (field.kind == SF_BIT_LIST)
        return (block[field.offset] >> field.bit) & 1;
    if (field.bits == 8)
        return field.signedByte ? static_cast<int8_t>(block[field.offset]) : block[field.offset];
    // A 16-bit field is in host byte order; 0xFFFF reads as 65535 when unsignedWord is set and as
    // -1 otherwise.
    const uint16_t word = HostU16(&block[field.offset]);
    return field.unsignedWord ? static_cast<int32_t>(word) : static_cast<int16_t>(word);
}

double ReadShownValue(const SSysField& field, std::span<const uint8_t> block)
{
    return CodeToShown(field, ReadFieldCode(field, block));
}

void WriteShownValue(const SSysField& field, double shown, QByteArray& block)
{
    const int32_t code = ShownToCode(field, shown);
    // There is no bounds check here; BuildSystemBlock sizes the block to layout->size before any
    // field is written.
    auto* p = reinterpret_cast<uint8_t*>(block.data()) + field.offset;
    // Clears the field's bit and then ORs in the 0 or 1 code, leaving the byte's other bits as
    // they were.
    if (field.kind == SF_BIT_LIST)
        *p = static_cast<uint8_t>((*p & ~(1u << field.bit)) | (static_cast<unsigned>(code) << field.bit));
    else if (field.bits == 8)
        *p = static_cast<uint8_t>(code);
    else
        PutHostU16(p, static_cast<uint16_t>(code));
}

QString FormatFieldCode(const SSysField& field, int32_t code)
{
    switch (field.kind) {
    case SF_NUMBER:
        // The scale sets the decimals, so scale 100 and code 2950 print "29.50".
        return QString::number(CodeToShown(field, code), 'f', DecimalsOfScale(field.scale));
    case SF_LIST:
    case SF_LIST_PLUS1:
    case SF_BIT_LIST: {
        const auto index = static_cast<int32_t>(CodeToItem(field, code));
        // A code whose item falls outside the choices prints as the raw stored code, not as the
        // item index.
        if (index >= 0 && static_cast<size_t>(index) < field.choices.size())
            return QString::fromUtf16(field.choices[static_cast<size_t>(index)]);
        return QString::number(code);
    }
    case SF_CHECK:
        // Any nonzero code counts as checked.
        return code != 0 ? QStringLiteral("да") : QStringLiteral("нет");
    }
    return QString::number(code);
}

QString GetPageTitle(ESysPage page)
{
    switch (page) {
    case SYS_PAGE_LOOP:
        return QStringLiteral("Контур");
    case SYS_PAGE_PUMPS:
        return QStringLiteral("Насосы");
    case SYS_PAGE_GRAPHS:
        return QStringLiteral("Графики");
    case SYS_PAGE_SENSORS:
        return QStringLiteral("Настройки датчиков");
    }
    // A page value outside the enum gets an empty title.
    return {};
}

std::span<const SSysField> GetSysFields(int type_dev)
{
    const SSysLayout* layout = GetSysLayout(type_dev);
    // A model without a layout yields an empty span, so FindSysField returns nullptr for every
    // control.
    if (!layout)
        return {};
    return *layout->fields;
}

const SSysField* FindSysField(int type_dev, ESysPage page, int control)
{
    // The first field with a matching page and control wins; control ids repeat across pages, so
    // matching on the page as well is required.
    for (const SSysField& f : GetSysFields(type_dev)) {
        if (f.page == page && f.control == control)
            return &f;
    }
    return nullptr;
}

// No model listed here shows SYS_PAGE_SENSORS, and any model not listed shows no page.
bool IsSysPageShown(int type_dev, ESysPage page)
{
    switch (type_dev) {
    case DEV_RZK05M_03:
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        return page == SYS_PAGE_LOOP || page == SYS_PAGE_PUMPS || page == SYS_PAGE_GRAPHS;
    case DEV_RZK05M_32:
        return page == SYS_PAGE_LOOP || page == SYS_PAGE_PUMPS;
    case DEV_RZK17M_32:
        return page == SYS_PAGE_LOOP;
    default:
        return false;
    }
}

bool IsSysWeekShown(int type_dev)
{
    return type_dev == DEV_RZK05M_03;
}

QString GetSysFieldLabel(const SSysField& field, int systemKind)
{
    // Kind 2 uses the alternate label only when the table gives one; every other kind, and any
    // field without an alternate, uses the main label.
    if (systemKind == 2 && field.labelKind2)
        return QString::fromUtf16(field.labelKind2);
    return QString::fromUtf16(field.label);
}

QStringList GetSysFieldChoices(const SSysField& field)
{
    QStringList items;
    for (const char16_t* item : field.choices)
        items << QString::fromUtf16(item);
    return items;
}

// A program never filled from a block reads as no switching rather than as hour 0.
CSysFieldValues::CSysFieldValues()
{
    weekHours.fill(SYS_WEEK_NO_SWITCH);
}

void CSysFieldValues::Set(ESysPage page, int control, double value)
{
    // A second Set for the same page and control replaces the earlier value.
    m_values[{page, control}] = value;
}

double CSysFieldValues::Get(ESysPage page, int control, double otherwise) const
{
    const auto it = m_values.find({page, control});
    return it == m_values.end() ? otherwise : it->second;
}

bool CSysFieldValues::Has(ESysPage page, int control) const
{
    return m_values.count({page, control}) != 0;
}

QByteArray BuildSystemBlock(int type_dev, const CSysFieldValues& values)
{
    const SSysLayout* layout = GetSysLayout(type_dev);
    if (!layout)
        return {};
    // The block starts all zero, so the time of writing, the gap bytes and the minute bytes of the
    // weekly pairs come out as 0.
    QByteArray block(layout->size, '\0');
    block[kKindOffset] = static_cast<char>(values.systemKind);
    // Layouts that do not keep byte 4 leave it at 0.
    if (layout->keepByte4)
        block[kByte4Offset] = static_cast<char>(values.byte4);
    for (const SSysField& f : *layout->fields) {
        // Values come from the pages, so only fields the values hold are written.
        if (values.Has(f.page, f.control))
            WriteShownValue(f, values.Get(f.page, f.control), block);
    }
    // Only the hour byte of each (hour, minute) pair is written. Example: weekOffset 72 puts hour
    // i at 72 + 2i, the last one at 126.
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i)
        block[layout->weekOffset + 2 * i] = static_cast<char>(values.weekHours[static_cast<size_t>(i)]);
    return block;
}

bool FillSystemFields(int type_dev, std::span<const uint8_t> block, CSysFieldValues& values)
{
    const SSysLayout* layout = GetSysLayout(type_dev);
    // This check comes before `values` is reset, so a rejected block leaves it unchanged.
    if (!layout || block.size() != static_cast<size_t>(layout->size))
        return false;
    // Clears every earlier value so nothing from a previous block survives.
    values = CSysFieldValues();
    // Bytes 0..3 are read as one host-order 32-bit number and converted by FromRaw.
    values.timeWritten = _DATE_TIME_RZK::FromRaw(HostU32(block.data()));
    values.systemKind = block[kKindOffset];
    values.byte4 = layout->keepByte4 ? block[kByte4Offset] : 0;
    for (const SSysField& f : *layout->fields)
        values.Set(f.page, f.control, ReadShownValue(f, block));
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i) {
        uint8_t hour = block[static_cast<size_t>(layout->weekOffset + 2 * i)];
        // Example on model type 2: a stored hour of 30 is shown as 24.
        if (type_dev == DEV_RZK05M_03 && hour > SYS_WEEK_NO_SWITCH)
            hour = SYS_WEEK_NO_SWITCH;
        values.weekHours[static_cast<size_t>(i)] = hour;
    }
    return true;
}

// The time of writing in bytes 0..3, the weekly minutes and any byte no field covers are never
// compared, so blocks that differ only there count as equal.
bool SystemBlocksDiffer(int type_dev, std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    const SSysLayout* layout = GetSysLayout(type_dev);
    if (!layout)
        return true;
    const auto size = static_cast<size_t>(layout->size);
    if (a.size() != size || b.size() != size)
        return true;
    // Byte 4 is compared only in layouts that keep it.
    if (a[kKindOffset] != b[kKindOffset] || (layout->keepByte4 && a[kByte4Offset] != b[kByte4Offset]))
        return true;
    for (const SSysField& f : *layout->fields) {
        if (!FieldsEqual(a, b, f))
            return true;
    }
    // Only the hour byte of each weekly pair is compared, matching what BuildSystemBlock writes.
    for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i) {
        const auto at = static_cast<size_t>(layout->weekOffset + 2 * i);
        if (a[at] != b[at])
            return true;
    }
    return false;
}

// Forwards to the span overload.
bool FillSystemFields(int type_dev, const QByteArray& block, CSysFieldValues& values)
{
    return FillSystemFields(type_dev, Bytes(block), values);
}

bool SystemBlocksDiffer(int type_dev, const QByteArray& a, const QByteArray& b)
{
    return SystemBlocksDiffer(type_dev, Bytes(a), Bytes(b));
}
