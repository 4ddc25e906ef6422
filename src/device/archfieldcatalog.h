#pragma once

#include <QString>

class CRZKDataItem;

#include <cstdint>
#include <span>

// The catalogue of hourly archive fields (names, headers, units) and, per model, the columns of
// the archive table: which field each column shows and from which record bytes. The archive
// page and the spreadsheet export both walk these columns.

// How a column takes its raw value from a 32-byte archive record in host order.
enum EArchRaw : uint8_t
{
    AR_WORD,  // 16 bits, little-endian, at offset and offset + 1
    AR_BYTE,
    AR_LOW_NIBBLE,
    AR_HIGH_NIBBLE,
};

struct SArchColumn
{
    int id;  // ArchFieldId
    uint8_t offset;
    EArchRaw raw;
};

// Long name of a field (the header's tooltip); empty outside 0..50.
QString GetArchFieldName(int id);
// Short header of a field; empty outside 0..50.
QString GetArchFieldHeader(int id);
// Value kind whose unit a field carries, or -1 for a field without unit.
int GetArchFieldValueKind(int id);
// Unit of a field, or an empty text.
QString GetArchFieldUnit(int id);
// Header cell text: short header, then ", " and the unit when the field has one.
QString GetArchColumnTitle(int id);

// Data columns of a model's archive table, left to right after the date column (empty for an
// unknown model).
std::span<const SArchColumn> GetArchColumns(int type_dev);
// Raw value of a column in a record in host order; 0 when the record is too short.
int32_t GetArchColumnRaw(const SArchColumn& column, std::span<const uint8_t> record);
// Cell text of a column for a record.
QString FormatArchColumn(const SArchColumn& column, std::span<const uint8_t> record);
QString FormatArchColumn(const SArchColumn& column, const CRZKDataItem& record);
