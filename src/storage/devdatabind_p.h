#pragma once

#include "storage/sqlitestatement.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <span>

namespace storage_detail {

// How one column is taken from a host-order device record.
enum class EFieldKind : uint8_t
{
    U8,     // unsigned byte
    T8,     // temperature byte: signed in the signed archive kind, unsigned otherwise
    U16,    // unsigned 16-bit
    S16,    // signed 16-bit
    I32,    // 32-bit value bound as a signed 32-bit integer
    Clock,  // six clock bytes as "%u-%02u-%02u %02u:%02u:%02u"
    Packed, // packed date/time as "%u-%02u-%02u %02u:%02u:%02u"
    Hour,   // packed date/time of an archive hour as "%u-%02u-%02u %02u:%02u:00"
};

struct SFieldBind
{
    uint8_t offset;
    EFieldKind kind;
};

// The columns of each stored record, in the order of their statement parameters.
extern const std::span<const SFieldBind> kCurValRZK04Fields;  // from ?3
extern const std::span<const SFieldBind> kCurValRZK05Fields;  // from ?3
extern const std::span<const SFieldBind> kArchRZK04Fields;    // from ?2
extern const std::span<const SFieldBind> kArchRZK05Fields;    // from ?2
extern const std::span<const SFieldBind> kParamContFields;    // from ?2
extern const std::span<const SFieldBind> kParamPumpFields;    // from ?2
extern const std::span<const SFieldBind> kParamWeekFields;    // from ?2

// Binds the fields of a record to the parameters firstIndex, firstIndex + 1, ...
bool BindFields(SQLite3::CSQLiteStatementQuery& query, int firstIndex, const uint8_t* record,
                std::span<const SFieldBind> fields, bool signedTemps);

// Writes the columns firstColumn, firstColumn + 1, ... of the current row back into a record.
// Every kind is written back; a time column that is no "%Y-%m-%d %H:%M:%S" text fails.
bool StoreFields(const SQLite3::CSQLiteStatementQuery& query, int firstColumn, uint8_t* record,
                 std::span<const SFieldBind> fields);

// The local time text of a reading: "%Y-%m-%d %H:%M:%S".
QString ReadingTimeText(const QDateTime& time);

} // namespace storage_detail
