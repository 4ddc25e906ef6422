/*
 * Turns a register block seen in the traffic into readable text. From the model and the block's
 * start and count, it finds which register area the block is, names it, and lists its decoded
 * fields. Archive records get one line each. Settings blocks are copied, swapped from wire to host
 * order by their layout, and read field by field through the catalogs. A block whose size does not
 * match gives no fields.
 */
#include "device/frameblockfields.h"

#include "device/archfieldcatalog.h"
#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/rzkarchrec.h"
#include "device/rzkparam.h"
#include "device/rzktime.h"
#include "device/sensorgroupfields.h"
#include "device/systemblock.h"

#include <span>

namespace
{

const QString DATE_TIME_FORMAT = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// An area matches only when both start and count are equal, so a read of part of an area is not
// recognized. The two archive areas are never matched. The first match in area order wins, and -1
// means none.
int FindArea(int type_dev, uint16_t start, uint16_t count)
{
    for (int area = 0; area < REG_AREA_COUNT; ++area) {
        if (area == AREA_ARCH_FILE || area == AREA_ARCH_REC_LEN)
            continue;
        const SRegArea a = GetRegArea(type_dev, area);
        if (a.count != 0 && a.start == start && a.count == count)
            return area;
    }
    return -1;
}

// Reads a big-endian value at offset. A block too short for two bytes there gives 0 instead of
// reading past its end.
uint16_t WireU16(const QByteArray& wire, int offset = 0)
{
    if (wire.size() < offset + 2)
        return 0;
    return static_cast<uint16_t>((static_cast<uint8_t>(wire[offset]) << 8) | static_cast<uint8_t>(wire[offset + 1]));
}

QString ClockText(const uint8_t* six)
{
    const QDateTime time = _CLOCK_RZK::FromBytes(six).ToDateTime();
    // An invalid date still shows the clock fields as stored, followed by a marker.
    return time.isValid() ? time.toString(DATE_TIME_FORMAT) : _CLOCK_RZK::FromBytes(six).Text() + QStringLiteral(" (неверная дата)");
}

// The fields of a settings block, turned to host order by its wire layout.
QStringList SettingsFields(std::span<const SSysField> fields, const SWireLayout* layout, const QByteArray& wire,
                           int systemKind)
{
    QStringList lines;
    // Returns nothing unless the block is exactly the layout's size. Only a copy is swapped, so
    // the caller's wire bytes keep device order.
    if (!layout || wire.size() != layout->size)
        return lines;
    QByteArray host = wire;
    SwapWireFields(reinterpret_cast<uint8_t*>(host.data()), static_cast<size_t>(host.size()), *layout);
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(host.constData()), static_cast<size_t>(host.size()));
    for (const SSysField& field : fields) {
        // A field that would reach past the block is skipped. A 16-bit field takes 2 bytes and any
        // other field 1.
        if (field.offset + (field.bits == 16 ? 2 : 1) > host.size())
            continue;
        lines << QStringLiteral("%1: %2").arg(GetSysFieldLabel(field, systemKind), FormatFieldCode(field, ReadFieldCode(field, block)));
    }
    return lines;
}

QStringList SystemFields(int type_dev, const QByteArray& wire)
{
    // The kind byte at SYSTEM_OFF_KIND chooses the field labels. A block too short to hold it uses
    // kind 0.
    const int kind = wire.size() > static_cast<int>(SYSTEM_OFF_KIND) ? static_cast<uint8_t>(wire[SYSTEM_OFF_KIND]) : 0;
    QStringList lines;
    // The type line appears only for a block of the model's full system size.
    if (wire.size() == static_cast<int>(GetSystemBlockSize(type_dev)))
        lines << QStringLiteral("Тип системы: %1").arg(GetSystemKindName(kind));
    return lines + SettingsFields(GetSysFields(type_dev), GetSystemLayout(type_dev), wire, kind);
}

QStringList LoopGroupFields(int type_dev, ELoopGroup group, const SWireLayout& layout, const QByteArray& wire)
{
    // Labels always use kind 1. The result is empty when the model has no layout for the group.
    const SLoopGroupLayout* loop = GetLoopGroupLayout(type_dev, group);
    return loop ? SettingsFields(loop->fields, &layout, wire, 1) : QStringList();
}

QStringList SensorFields(int type_dev, const QByteArray& wire)
{
    // DEV_RZK04M_03 decodes its sensors through the loop-group catalog with the _SENS_RZK04
    // layout. Other models use their own sensor layout, and give nothing when they have none.
    if (type_dev == DEV_RZK04M_03)
        return LoopGroupFields(type_dev, LOOP_GROUP_SENS, _SENS_RZK04::Layout(), wire);
    const SSensGroupLayout* sens = GetSensGroupLayout(type_dev);
    return sens ? SettingsFields(sens->fields, GetSensLayout(type_dev), wire, 1) : QStringList();
}

}  // namespace

QString RegisterBlockName(int type_dev, uint16_t start, uint16_t count)
{
    // Single-loop models drop the system letter from the loop, valve and stroke names. An unknown
    // block gives an empty name.
    const bool single = IsSingleLoopModel(type_dev);
    switch (FindArea(type_dev, start, count)) {
    case AREA_ID_STR: return QStringLiteral("идентификатор");
    case AREA_SER_NUM: return QStringLiteral("серийный номер");
    case AREA_CUR_DATA: return QStringLiteral("текущие значения");
    case AREA_LAST_ARCH: return QStringLiteral("номер последней записи архива");
    case AREA_CLOCK: return QStringLiteral("часы прибора");
    case AREA_SYSTEM_A: return single ? QStringLiteral("настройки контура") : QStringLiteral("настройки системы A");
    case AREA_SYSTEM_B: return QStringLiteral("настройки системы B");
    case AREA_PUMPS: return QStringLiteral("настройки насосов");
    case AREA_WEEK: return QStringLiteral("недельная программа");
    case AREA_STATE: return QStringLiteral("состояние прибора");
    case AREA_FLAP_A: return single ? QStringLiteral("клапан") : QStringLiteral("клапан системы A");
    case AREA_FLAP_B: return QStringLiteral("клапан системы B");
    case AREA_STROKE_A: return single ? QStringLiteral("время полного хода клапана") : QStringLiteral("время полного хода клапана A");
    case AREA_STROKE_B: return QStringLiteral("время полного хода клапана B");
    case AREA_SENSORS: return QStringLiteral("настройки датчиков");
    case AREA_REG_TYPE_A: return QStringLiteral("тип регулирования A");
    case AREA_REG_TYPE_B: return QStringLiteral("тип регулирования B");
    default: return {};
    }
}

QStringList RegisterBlockFields(int type_dev, uint16_t start, uint16_t count, const QByteArray& wire)
{
    const int area = FindArea(type_dev, start, count);
    // The wire must hold exactly two bytes per register, so a count of 3 needs 6 bytes.
    if (area < 0 || wire.size() != count * 2)
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(wire.constData());
    switch (area) {
    case AREA_ID_STR: return {QStringLiteral("Идентификатор: %1").arg(QString::fromLatin1(wire).trimmed())};
    case AREA_SER_NUM: return {QStringLiteral("Серийный номер: %1").arg(QString::fromLatin1(wire).trimmed())};
    case AREA_CLOCK: return {QStringLiteral("Часы прибора: %1").arg(ClockText(bytes))};
    // In the current data block, the clock begins 2 bytes in.
    case AREA_CUR_DATA: return {QStringLiteral("Время измерения: %1").arg(ClockText(bytes + 2))};
    case AREA_LAST_ARCH: return {QStringLiteral("Номер последней записи: %1").arg(WireU16(wire))};
    // For example, 0x2a shows as 0x002A.
    case AREA_STATE: return {QStringLiteral("Слово состояния: 0x%1").arg(QString::number(WireU16(wire), 16).rightJustified(4, u'0').toUpper())};
    case AREA_STROKE_A:
    case AREA_STROKE_B: return {QStringLiteral("Время полного хода: %1").arg(WireU16(wire))};
    case AREA_REG_TYPE_A:
    // Only the low byte is shown, as ReadTypeReg keeps it.
    case AREA_REG_TYPE_B: return {QStringLiteral("Тип регулирования: %1").arg(WireU16(wire) & 0xFF)};
    case AREA_FLAP_A:
    case AREA_FLAP_B: {
        // For example, FF FB shows as -5 with the downward direction.
        const auto value = static_cast<int16_t>(WireU16(wire));
        return {QStringLiteral("Движение клапана: %1 (%2)").arg(value < 0 ? QStringLiteral("вниз") : QStringLiteral("вверх")).arg(value)};
    }
    case AREA_SENSORS: return SensorFields(type_dev, wire);
    case AREA_SYSTEM_A:
    case AREA_SYSTEM_B:
        // On a single-loop model, both system areas decode as the loop group.
        if (IsSingleLoopModel(type_dev))
            return LoopGroupFields(type_dev, LOOP_GROUP_CONT, _CONT_RZK04::Layout(), wire);
        return SystemFields(type_dev, wire);
    case AREA_PUMPS: return LoopGroupFields(type_dev, LOOP_GROUP_PUMP, _PUMP_RZK04::Layout(), wire);
    default: return {};
    }
}

QStringList ArchiveRecordLines(int type_dev, const QList<uint16_t>& numbers, const QList<QByteArray>& records)
{
    QStringList lines;
    const SWireLayout* layout = GetArchLayout(GetArchKind(type_dev));
    const std::span<const SArchColumn> columns = GetArchColumns(type_dev);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Numbers pair with records by index, and a record without a number shows "?".
        const QString number = i < numbers.size() ? QString::number(numbers[i]) : QStringLiteral("?");
        QByteArray host = records[i];
        // A record of the wrong size, or a model with no archive layout, gives only its length.
        if (!layout || host.size() != static_cast<int>(ARCH_REC_SIZE)) {
            lines << QStringLiteral("Запись %1: %2 байт").arg(number).arg(host.size());
            continue;
        }
        SwapWireFields(reinterpret_cast<uint8_t*>(host.data()), ARCH_REC_SIZE, *layout);
        const auto* bytes = reinterpret_cast<const uint8_t*>(host.constData());
        // The first 4 bytes of the swapped record hold the hour. An invalid hour marks the record
        // as empty, and its columns are still listed.
        const QDateTime hour = _DATE_TIME_RZK::FromRaw(HostU32(bytes)).ToDateTime();
        QStringList parts;
        parts << (hour.isValid() ? hour.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("пустая запись"));
        const std::span<const uint8_t> record(bytes, ARCH_REC_SIZE);
        for (const SArchColumn& column : columns)
            parts << QStringLiteral("%1 %2").arg(GetArchColumnTitle(column.id), FormatArchColumn(column, record));
        lines << QStringLiteral("Запись %1: %2").arg(number, parts.join(QStringLiteral("; ")));
    }
    return lines;
}
