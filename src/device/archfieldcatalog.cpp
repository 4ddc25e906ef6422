/*
 * Holds the name and header of each archive field, plus a column layout per device model.
 * GetArchColumns picks the layout by device type. Each SArchColumn names a field, a byte offset in
 * the record and how to take the raw value there; GetArchColumnRaw extracts that value and
 * FormatArchField turns it into cell text. Headers and units combine into the column titles.
 */
#include "device/archfieldcatalog.h"

#include "device/archfield.h"
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "device/valuetext.h"
#include "device/wireconv.h"

#include <array>

namespace {

// Both texts are UTF-16 literals, turned into a QString only when asked for; name is the long text
// and header the short caption.
struct SArchName
{
    const char16_t* name;
    const char16_t* header;
};

// Mind the look-alike letters: "Cобытия" starts with a Latin C, and T, K, H, A, B, I, P are Latin
// in these texts, while the Т of "Траб1"/"Тнар1" and the Н of the pumps are Cyrillic. Users'
// spreadsheet templates and habits go by these exact texts.
constexpr std::array<SArchName, ARCH_FIELD_COUNT> kNames{{
    {u"Средняя задающая температура", u"Tзд"},  // 0
    {u"Средняя управляющая температура", u"T1"},  // 1
    {u"Средняя температура наружного воздуха", u"T2"},  // 2
    {u"Средняя контрольная температура", u"T3"},  // 3
    {u"Средняя аварийная температура", u"T4"},  // 4
    {u"Cобытия", u"Cобытия"},  // 5
    {u"Ошибки", u"Ошибки"},  // 6
    {u"Время работы реле K1", u"Траб1"},  // 7
    {u"Время работы реле K2", u"Траб2"},  // 8
    {u"Время работы реле H1", u"Тнар1"},  // 9
    {u"Время работы реле H2", u"Тнар2"},  // 10
    {u"Максимальное отклонение в течении часа", u"макс(T1-Tзд)"},  // 11
    {u"Среднеквадратичное отклонение в течении часа", u"ско(T1-Tзд)"},  // 12
    {u"Тип управления насосом", u"Тип Н"},  // 13
    {u"Тип контура управления", u"Тип К"},  // 14
    {u"Режим работы насоса", u"Режим Н"},  // 15
    {u"Режим работы контура", u"Режим К"},  // 16
    {u"Срабатывание датчиков входа", u"Входы"},  // 17
    {u"Срабатывание реле выходов", u"Выходы"},  // 18
    {u"Контрольная сумма", u"Crc"},  // 19
    {u"Задающая температура системы A", u"TA"},  // 20
    {u"Задающая температура системы B", u"TB"},  // 21
    {u"Средняя управляющая температура контура A", u"T1"},  // 22
    {u"Средняя температура наружного воздуха", u"T2"},  // 23
    {u"Средняя контрольная температура", u"T3"},  // 24
    {u"Средняя температура обратки контура A", u"T4"},  // 25
    {u"Средняя управляющая температура контура B", u"T5"},  // 26
    {u"Средняя температура обратки контура B", u"T6"},  // 27
    {u"Температура кристалла", u"Tcpu"},  // 28
    {u"Усреднённое измеренное давление по входу I1", u"P1"},  // 29
    {u"Усреднённое измеренное давление по входу I2", u"P2"},  // 30
    {u"Режим работы контура A", u"Режим A"},  // 31
    {u"Режим работы контура B", u"Режим B"},  // 32
    {u"Аппаратные события", u"События"},  // 33
    {u"Наработка насоса Н1", u"Н1"},  // 34
    {u"Наработка насоса Н2", u"Н2"},  // 35
    {u"Наработка насоса Н3", u"Н3"},  // 36
    {u"Наработка насоса Н4", u"Н4"},  // 37
    {u"Задающая температура системы A", u"TA"},  // 38
    {u"Задающая температура системы B", u"TB"},  // 39
    {u"Средняя управляющая температура контура A", u"T1"},  // 40
    {u"Средняя температура наружного воздуха", u"T2"},  // 41
    {u"Средняя контрольная температура", u"T3"},  // 42
    {u"Средняя температура обратки контура A", u"T4"},  // 43
    {u"Средняя управляющая температура контура B", u"T5"},  // 44
    {u"Средняя температура обратки контура B", u"T6"},  // 45
    {u"Температура кристалла", u"Tcpu"},  // 46
    {u"Режим работы контура A", u"Режим A"},  // 47
    {u"Режим работы контура B", u"Режим B"},  // 48
    {u"Режим работы контура A", u"Режим A"},  // 49
    {u"Режим работы контура B", u"Режим B"},  // 50
}};

// W, B, Lo and Hi each build one column, so the tables read as field id plus offset: W(1, 6) takes
// bytes 6 and 7 as field 1.
constexpr SArchColumn W(int id, uint8_t offset)
{
    return {id, offset, AR_WORD};
}

constexpr SArchColumn B(int id, uint8_t offset)
{
    return {id, offset, AR_BYTE};
}

// Lo and Hi share one byte: Lo(13, 28) takes the low four bits of byte 28 and Hi(14, 28) the high
// four.
constexpr SArchColumn Lo(int id, uint8_t offset)
{
    return {id, offset, AR_LOW_NIBBLE};
}

constexpr SArchColumn Hi(int id, uint8_t offset)
{
    return {id, offset, AR_HIGH_NIBBLE};
}

// Kind 3 records, models 1 and 6.
constexpr SArchColumn kColumns04[] = {
    W(0, 4),   W(1, 6),   W(2, 8),   W(3, 10),  W(4, 12),  B(5, 14),  B(6, 15),
    W(7, 16),  W(8, 18),  W(9, 20),  W(10, 22), W(11, 24), W(12, 26), Lo(13, 28),
    Hi(14, 28), Lo(15, 29), Hi(16, 29), Lo(17, 30), Hi(18, 30), B(19, 31),
};

// Kind 4 records, model 2.
constexpr SArchColumn kColumns05[] = {
    W(31, 24), B(29, 12), B(20, 4),  B(22, 6),  B(23, 7),  B(24, 8),  B(25, 9),
    W(32, 26), B(30, 13), B(21, 5),  B(26, 10), B(27, 11), B(17, 28), B(18, 29),
    B(33, 30), W(34, 16), W(35, 18), W(36, 20), W(37, 22), B(28, 15),
};

// Kind 5 records of models 4 and 5: the columns of model 2 with the unsigned temperatures.
constexpr SArchColumn kColumns0532[] = {
    W(49, 24), B(29, 12), B(38, 4),  B(40, 6),  B(41, 7),  B(42, 8),  B(43, 9),
    W(50, 26), B(30, 13), B(39, 5),  B(44, 10), B(45, 11), B(17, 28), B(18, 29),
    B(33, 30), W(34, 16), W(35, 18), W(36, 20), W(37, 22), B(46, 15),
};

// Kind 5 records of model 3: no pressures, two pumps.
constexpr SArchColumn kColumns0432[] = {
    W(47, 24), B(38, 4),  B(40, 6),  B(41, 7),  B(42, 8),  B(43, 9),  W(48, 26), B(39, 5),
    B(44, 10), B(45, 11), B(17, 28), B(18, 29), B(33, 30), W(34, 16), W(35, 18), B(46, 15),
};

// Kind 5 records of model 7: no temperatures but the crystal's.
constexpr SArchColumn kColumns0436[] = {
    W(47, 24), W(34, 16), W(35, 18), W(48, 26), W(36, 20), W(37, 22), B(17, 28), B(18, 29), B(33, 30), B(46, 15),
};

// Guards every kNames lookup, so ids outside 0..50 never index past the array.
bool Known(int id)
{
    return id >= 0 && id < ARCH_FIELD_COUNT;
}

}  // namespace

QString GetArchFieldName(int id)
{
    return Known(id) ? QString::fromUtf16(kNames[static_cast<size_t>(id)].name) : QString();
}

QString GetArchFieldHeader(int id)
{
    return Known(id) ? QString::fromUtf16(kNames[static_cast<size_t>(id)].header) : QString();
}

// Ranged by id independently of kConv in archfield.cpp, so both must change together. Hex, code
// and state-word fields fall through to -1 and so carry no unit.
int GetArchFieldValueKind(int id)
{
    if ((id >= 0 && id <= 4) || id == 11 || id == 12)
        return VK_TEMP16;
    if ((id >= 7 && id <= 10) || (id >= 34 && id <= 37))
        return VK_TIME_TENTHS;
    if (id >= 20 && id <= 28)
        return VK_TEMP8_SIGNED;
    if (id == 29 || id == 30)
        return VK_PRESSURE8;
    if (id >= 38 && id <= 46)
        return VK_TEMP8_UNSIGNED;
    return -1;
}

QString GetArchFieldUnit(int id)
{
    const int kind = GetArchFieldValueKind(id);
    return kind < 0 ? QString() : GetValueUnit(kind);
}

QString GetArchColumnTitle(int id)
{
    const QString unit = GetArchFieldUnit(id);
    // Example: field 29 gives "P1" followed by ", " and its unit; field 5 has no unit and gives
    // just its header.
    return unit.isEmpty() ? GetArchFieldHeader(id) : GetArchFieldHeader(id) + QStringLiteral(", ") + unit;
}

// Two device types share kColumns04 and two share kColumns0532. Any other type gets an empty span,
// which leaves the table with no data columns.
std::span<const SArchColumn> GetArchColumns(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return kColumns04;
    case DEV_RZK05M_03:
        return kColumns05;
    case DEV_RZK04M_32:
        return kColumns0432;
    case DEV_RZK05M_32:
    case DEV_RZK17M_32:
        return kColumns0532;
    case DEV_RZK04M_36:
        return kColumns0436;
    default:
        return {};
    }
}

int32_t GetArchColumnRaw(const SArchColumn& column, std::span<const uint8_t> record)
{
    // A word needs both its offset and the next byte inside the record; in a 32-byte record a word
    // fits at offset 30 at most, and at 31 it yields 0.
    const size_t last = column.offset + (column.raw == AR_WORD ? 1u : 0u);
    if (last >= record.size())
        return 0;
    // Read only after the bounds check, so a short record is never indexed past its end.
    const uint8_t byte = record[column.offset];
    switch (column.raw) {
    case AR_WORD:
        // The record must already be in host order, as the header requires; the word is built from
        // its two bytes.
        return HostU16(&record[column.offset]);
    case AR_BYTE:
        return byte;
    case AR_LOW_NIBBLE:
        return byte & 0x0F;
    case AR_HIGH_NIBBLE:
        return byte >> 4;
    }
    // Reached only for an EArchRaw value other than the four listed.
    return 0;
}

QString FormatArchColumn(const SArchColumn& column, std::span<const uint8_t> record)
{
    return FormatArchField(column.id, GetArchColumnRaw(column, record));
}

QString FormatArchColumn(const SArchColumn& column, const CRZKDataItem& record)
{
    // Views the item's bytes as a span sized by GetBytes() and formats through the span overload.
    return FormatArchColumn(column, {record.Data(), static_cast<size_t>(record.GetBytes().size())});
}
