/*
 * Describes, for each stored record kind, where every value sits in a host-order device record and
 * how it maps to SQL, then converts in both directions with the same table. BindFields reads the
 * bytes of each listed field and binds them to consecutive statement parameters. StoreFields takes
 * consecutive columns of a result row and writes them back at the same offsets. Because one table
 * drives both directions, parameter order, column order and table order must stay the same. Bytes
 * not named by any entry are neither bound nor written back.
 */
#include "storage/devdatabind_p.h"

#include "device/rzktime.h"
#include "device/wireconv.h"

#include <QDateTime>
#include <QRegularExpression>

namespace storage_detail {

namespace {

using K = EFieldKind;

// Offsets are bytes from the record start. A field spans 1 byte for U8 and T8, 2 for U16 and S16,
// 4 for I32, Packed and Hour, and 6 for Clock, so the Clock at 2 here fills bytes 2..7 and the
// next field starts at 8.
const SFieldBind kCurRZK04[] = {
    {0, K::U8},   {2, K::Clock}, {8, K::U16},  {10, K::U16}, {12, K::U16},
    {14, K::U16}, {16, K::U16},  {18, K::U16}, {20, K::U16}, {22, K::S16},
    {24, K::S16}, {26, K::S16},  {28, K::S16}, {30, K::S16},
};

// Bytes 36..39 lie between the S16 at 34 and the U16 at 40 and are not bound.
const SFieldBind kCurRZK05[] = {
    {0, K::U8},   {2, K::Clock}, {8, K::U16},  {10, K::U16}, {12, K::U16}, {14, K::U16},
    {16, K::S16}, {18, K::U16},  {20, K::S16}, {22, K::S16}, {24, K::S16}, {26, K::S16},
    {28, K::S16}, {30, K::S16},  {32, K::S16}, {34, K::S16}, {40, K::U16}, {42, K::U16},
    {44, K::S16}, {46, K::S16},  {48, K::I32}, {52, K::I32}, {56, K::I32}, {60, K::I32},
};

const SFieldBind kArch04[] = {
    {0, K::Hour}, {4, K::S16},  {6, K::S16},  {8, K::S16},  {10, K::S16}, {12, K::S16},
    {14, K::U8},  {15, K::U8},  {16, K::U16}, {18, K::U16}, {20, K::U16}, {22, K::U16},
    {24, K::S16}, {26, K::S16}, {28, K::U8},  {29, K::U8},  {30, K::U8},  {31, K::U8},
};

const SFieldBind kArch05[] = {
    {0, K::Hour}, {4, K::T8},   {5, K::T8},   {6, K::T8},   {7, K::T8},   {8, K::T8},
    {9, K::T8},   {10, K::T8},  {11, K::T8},  {12, K::U8},  {13, K::U8},  {14, K::U8},
    {15, K::T8},  {16, K::U16}, {18, K::U16}, {20, K::U16}, {22, K::U16}, {24, K::U16},
    {26, K::U16}, {28, K::U8},  {29, K::U8},  {30, K::U8},  {31, K::U8},
};

const SFieldBind kCont[] = {
    {1, K::U8},   {3, K::U8},   {4, K::U16},  {8, K::U16},  {10, K::U16}, {12, K::U16},
    {15, K::U8},  {16, K::S16}, {18, K::S16}, {20, K::S16}, {22, K::S16}, {24, K::S16},
    {26, K::S16}, {32, K::S16}, {34, K::S16}, {36, K::S16}, {38, K::S16}, {40, K::S16},
    {42, K::S16}, {44, K::S16}, {46, K::S16}, {48, K::S16}, {50, K::S16}, {52, K::S16},
    {54, K::S16}, {56, K::S16}, {58, K::S16}, {60, K::S16}, {62, K::S16}, {64, K::Packed},
    {68, K::I32},
};

// Gaps such as bytes 16..23, between the U16 at 14 and the Packed at 24, are skipped in both
// directions.
const SFieldBind kPump[] = {
    {1, K::U8},   {3, K::U8},   {5, K::U8},   {7, K::U8},      {9, K::U8},
    {10, K::U16}, {12, K::U16}, {14, K::U16}, {24, K::Packed}, {28, K::I32},
};

const SFieldBind kWeek[] = {{56, K::Packed}, {60, K::I32}};

// Reads four bytes at offset as a host-order 32-bit value and wraps them as a packed date/time;
// Packed and Hour both use it.
_DATE_TIME_RZK PackedAt(const uint8_t* record, uint8_t offset)
{
    return _DATE_TIME_RZK::FromRaw(HostU32(record + offset));
}

} // namespace

// Each span covers its whole static array, so its size is the entry count and it stays valid for
// the whole program.
const std::span<const SFieldBind> kCurValRZK04Fields = kCurRZK04;
const std::span<const SFieldBind> kCurValRZK05Fields = kCurRZK05;
const std::span<const SFieldBind> kArchRZK04Fields = kArch04;
const std::span<const SFieldBind> kArchRZK05Fields = kArch05;
const std::span<const SFieldBind> kParamContFields = kCont;
const std::span<const SFieldBind> kParamPumpFields = kPump;
const std::span<const SFieldBind> kParamWeekFields = kWeek;

// Parameters are numbered from firstIndex in table order: kArchRZK04Fields has 18 entries, so
// starting at ?2 it fills ?2..?19. The first failing bind returns false with the earlier
// parameters already bound.
bool BindFields(SQLite3::CSQLiteStatementQuery& query, int firstIndex, const uint8_t* record,
                std::span<const SFieldBind> fields, bool signedTemps)
{
    int index = firstIndex;
    for (const SFieldBind& f : fields) {
        const uint8_t* p = record + f.offset;
        bool ok = false;
        switch (f.kind) {
        case K::U8: ok = query.BindInt(index, *p); break;
        // With signedTemps a byte 0xFF binds as -1; without it, the same byte binds as 255.
        case K::T8: ok = query.BindInt(index, signedTemps ? static_cast<int8_t>(*p) : *p); break;
        case K::U16: ok = query.BindInt(index, HostU16(p)); break;
        // 0xFFFF binds as -1 here and as 65535 under U16.
        case K::S16: ok = query.BindInt(index, static_cast<int16_t>(HostU16(p))); break;
        case K::I32: ok = query.BindInt(index, static_cast<int32_t>(HostU32(p))); break;
        case K::Clock: ok = query.BindText(index, _CLOCK_RZK::FromBytes(p).Text()); break;
        case K::Packed: ok = query.BindText(index, PackedAt(record, f.offset).Text()); break;
        case K::Hour: ok = query.BindText(index, PackedAt(record, f.offset).ArchText()); break;
        }
        if (!ok)
            return false;
        ++index;
    }
    return true;
}

// Columns are read from firstColumn in table order. A time text that does not match returns false
// after the earlier fields have already been written into record.
bool StoreFields(const SQLite3::CSQLiteStatementQuery& query, int firstColumn, uint8_t* record,
                 std::span<const SFieldBind> fields)
{
    static const QRegularExpression timeText(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    int column = firstColumn;
    for (const SFieldBind& f : fields) {
        uint8_t* p = record + f.offset;
        // Every column is read as a 64-bit integer first; the time kinds ignore that value and
        // read the column as text.
        const int64_t value = query.GetInt64(column);
        switch (f.kind) {
        case K::U8:
        // Signed and unsigned kinds write back alike by truncation, so a stored -1 becomes 0xFF or
        // 0xFFFF, the same bytes BindFields read.
        case K::T8: *p = static_cast<uint8_t>(value); break;
        case K::U16:
        case K::S16: PutHostU16(p, static_cast<uint16_t>(value)); break;
        case K::I32: PutHostU32(p, static_cast<uint32_t>(value)); break;
        case K::Hour:
        case K::Packed:
        case K::Clock: {
            const auto m = timeText.match(query.GetString(column));
            if (!m.hasMatch())
                return false;
            // An hour drops the seconds of the text, so 12:30:45 is stored as 12:30:00.
            const unsigned second = f.kind == K::Hour ? 0u : m.captured(6).toUInt();
            if (f.kind == K::Clock) {
                _CLOCK_RZK clock;
                // The clock holds the year past 2000: 2024 becomes 24.
                clock.year = static_cast<uint8_t>(m.captured(1).toUInt() - 2000u);
                clock.month = static_cast<uint8_t>(m.captured(2).toUInt());
                clock.day = static_cast<uint8_t>(m.captured(3).toUInt());
                clock.hour = static_cast<uint8_t>(m.captured(4).toUInt());
                clock.min = static_cast<uint8_t>(m.captured(5).toUInt());
                clock.sec = static_cast<uint8_t>(second);
                clock.ToBytes(p);
                break;
            }
            // Packed and Hour take the full year and are packed by _DATE_TIME_RZK::Pack into four
            // bytes.
            PutHostU32(p, _DATE_TIME_RZK::Pack(m.captured(1).toUInt(), m.captured(2).toUInt(), m.captured(3).toUInt(),
                                               m.captured(4).toUInt(), m.captured(5).toUInt(), second)
                              .Raw());
            break;
        }
        }
        ++column;
    }
    return true;
}

// Converts to local time before formatting, so the text shows this machine's zone whatever zone
// the QDateTime carries.
QString ReadingTimeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace storage_detail
