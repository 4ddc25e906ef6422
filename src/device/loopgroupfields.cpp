/*
 * Describes the settings groups of the single-loop models as tables of page fields, each giving
 * page, control, byte offset, width, kind and scale within the block. GetLoopGroupLayout picks a
 * table by model and group. BuildLoopGroupBlock turns page values into a block to write, and
 * FillLoopGroupFields turns a block read from the device back into page values along with its time
 * of writing. Both walk the same field list, so each table row is written and read at the same
 * offset.
 */
#include "device/loopgroupfields.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"

namespace {

using Choices = std::span<const char16_t* const>;

// One-letter page names keep each table row on one line.
constexpr ESysPage L = SYS_PAGE_LOOP;
constexpr ESysPage P = SYS_PAGE_PUMPS;
constexpr ESysPage G = SYS_PAGE_GRAPHS;
constexpr ESysPage S = SYS_PAGE_SENSORS;

// A number stored times `scale`; the loop and pump times run past 32767 once scaled, so they
// are unsigned words, the temperatures signed ones.
constexpr SSysField Unsigned(ESysPage page, uint16_t control, uint8_t offset, uint16_t scale, const char16_t* label)
{
    // Unsigned and Signed differ only in scale and their last flag. Signed always stores
    // hundredths, so 21.50 °С is the word 2150. Unsigned takes its scale: 10 stores tenths (120.0
    // s as 1200), and 1 stores whole hours.
    return {page, control, offset, 16, SF_NUMBER, scale, label, nullptr, {}, false, true};
}

constexpr SSysField Signed(ESysPage page, uint16_t control, uint8_t offset, const char16_t* label)
{
    return {page, control, offset, 16, SF_NUMBER, 100, label, nullptr, {}, false, false};
}

constexpr SSysField List(ESysPage page, uint16_t control, uint8_t offset, const char16_t* label, Choices choices)
{
    // List and Check fields occupy one unscaled byte; only List carries a choices table.
    return {page, control, offset, 8, SF_LIST, 1, label, nullptr, choices, false, false};
}

constexpr SSysField Check(ESysPage page, uint16_t control, uint8_t offset, const char16_t* label)
{
    return {page, control, offset, 8, SF_CHECK, 1, label, nullptr, {}, false, false};
}

constexpr const char16_t* kModes[] = {u"СТОП", u"АВТО", u"НОРМ", u"НИЖЕ"};
constexpr const char16_t* kMakeUpSensors[] = {u"ДР-Д", u"ЭКМ"};
constexpr const char16_t* kPumpTypes[] = {u"ВЫКЛ", u"Н1", u"Н2", u"Н1/2", u"НТ"};
constexpr const char16_t* kPumpModes[] = {u"СТОП", u"АВТО"};
constexpr const char16_t* kContacts[] = {u"Замыкание", u"Размыкание"};
constexpr const char16_t* kSensorTypes[] = {u"Pt1000", u"Pt500"};

// _CONT_RZK04. The graph points carry the outside temperature they belong to; the first eight
// form the heating graph (Тсо = f(T2)), the second eight the limitation graph (Тог = f(T2)).
constexpr SSysField kContFields[]{
    // Rows are not in offset order, and each field is placed by its own offset rather than by its
    // position in the table.
    List(L, 1095, 3, u"Режим работы", kModes),
    Unsigned(L, 1097, 4, 10, u"Коэффициент управления, сек/°С"),
    Unsigned(L, 1098, 8, 10, u"Темп опроса, мин"),
    Unsigned(L, 1100, 10, 10, u"Время полного хода, сек"),
    Unsigned(L, 1101, 12, 10, u"Минимальное время импульса, сек"),
    List(L, 1096, 15, u"Датчик подпитки", kMakeUpSensors),
    Signed(L, 1099, 16, u"Нормальная температура, °С"),
    Signed(L, 1102, 18, u"Температура понижения, °С"),
    Signed(L, 1103, 20, u"Нижний порог аварийного режима, °С"),
    Signed(L, 1104, 22, u"Верхний порог аварийного режима, °С"),
    Signed(L, 1105, 24, u"Нижний порог режима ограничения, °С"),
    Signed(L, 1106, 26, u"Верхний порог режима ограничения, °С"),
    Signed(G, 1300, 32, u"Тсо при Тнв = -25°С"),
    Signed(G, 1301, 34, u"Тсо при Тнв = -20°С"),
    Signed(G, 1302, 36, u"Тсо при Тнв = -15°С"),
    Signed(G, 1303, 38, u"Тсо при Тнв = -10°С"),
    Signed(G, 1304, 40, u"Тсо при Тнв = - 5°С"),
    Signed(G, 1305, 42, u"Тсо при Тнв =   0°С"),
    Signed(G, 1306, 44, u"Тсо при Тнв = + 5°С"),
    Signed(G, 1307, 46, u"Тсо при Тнв = +10°С"),
    Signed(G, 1310, 48, u"Тог при Тнв = -25°С"),
    Signed(G, 1311, 50, u"Тог при Тнв = -20°С"),
    Signed(G, 1312, 52, u"Тог при Тнв = -15°С"),
    Signed(G, 1313, 54, u"Тог при Тнв = -10°С"),
    Signed(G, 1314, 56, u"Тог при Тнв = - 5°С"),
    Signed(G, 1315, 58, u"Тог при Тнв =   0°С"),
    Signed(G, 1316, 60, u"Тог при Тнв = + 5°С"),
    Signed(G, 1317, 62, u"Тог при Тнв = +10°С"),
};

// _PUMP_RZK04.
constexpr SSysField kPumpFields[]{
    List(P, 1135, 1, u"Тип управления насосами", kPumpTypes),
    List(P, 1136, 3, u"Режим работы насосов", kPumpModes),
    List(P, 1137, 5, u"Включение ДСС", kContacts),
    List(P, 1139, 7, u"Включение ДНН", kContacts),
    Check(P, 1140, 9, u"Режим АВР"),
    Unsigned(P, 1138, 10, 10, u"Задержка включения насоса, сек"),
    Unsigned(P, 1142, 12, 10, u"Время ограничения работы насоса, мин"),
    Unsigned(P, 1144, 14, 1, u"Время перезапуска, час"),
};

// _SENS_RZK04: the sensor type is the group's only setting.
constexpr SSysField kSensFields[]{
    List(S, 1200, 1, u"Тип", kSensorTypes),
};

// Byte 1 of the control loop block is carried over from the last read block instead of being built
// from page values.
constexpr uint8_t kContKept[] = {1};  // `sa`

// The block size comes from the device structure, whose last eight bytes hold the time of writing
// and the check word.
const SLoopGroupLayout kCont{sizeof(_CONT_RZK04), kContFields, kContKept};
const SLoopGroupLayout kPump{sizeof(_PUMP_RZK04), kPumpFields, {}};
const SLoopGroupLayout kSens{sizeof(_SENS_RZK04), kSensFields, {}};

// Where the time of writing starts: the last eight bytes are that time and the check word.
int TimeWrittenOffset(const SLoopGroupLayout& layout) { return layout.size - 8; }

}  // namespace

const SLoopGroupLayout* GetLoopGroupLayout(int type_dev, ELoopGroup group)
{
    // Only models 1 and 6 have these groups; every other model gets nullptr for every group.
    if (!IsSingleLoopModel(type_dev))
        return nullptr;
    switch (group) {
    case LOOP_GROUP_CONT:
        return &kCont;
    case LOOP_GROUP_PUMP:
        return &kPump;
    case LOOP_GROUP_SENS:
        // Only model 1 has a sensor group with page fields.
        return type_dev == DEV_RZK04M_03 ? &kSens : nullptr;
    }
    // Reached only for a group value outside the enum.
    return nullptr;
}

QByteArray BuildLoopGroupBlock(int type_dev, ELoopGroup group, const CSysFieldValues& values,
                               const QByteArray& lastRead)
{
    const SLoopGroupLayout* layout = GetLoopGroupLayout(type_dev, group);
    if (!layout)
        return {};
    // Bytes that no field names, including the time of writing and the check word, stay zero.
    QByteArray block(layout->size, '\0');
    // Kept bytes are copied only when lastRead has exactly the group's size; otherwise they stay
    // zero as well.
    if (lastRead.size() == layout->size) {
        for (uint8_t at : layout->keptBytes)
            block[at] = lastRead[at];
    }
    for (const SSysField& f : layout->fields) {
        // A control missing from values leaves its bytes zero, so a partial set of values still
        // gives a full-size block.
        if (values.Has(f.page, f.control))
            WriteShownValue(f, values.Get(f.page, f.control), block);
    }
    return block;
}

bool FillLoopGroupFields(int type_dev, ELoopGroup group, const QByteArray& block, CSysFieldValues& values)
{
    const SLoopGroupLayout* layout = GetLoopGroupLayout(type_dev, group);
    // A wrong-sized block is refused before values is touched.
    if (!layout || block.size() != layout->size)
        return false;
    const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
    // values is cleared first, so nothing from an earlier block survives alongside this one.
    values = CSysFieldValues();
    // The time of writing starts eight bytes before the end, so for a block of n bytes it is read
    // from offset n − 8.
    values.timeWritten = _DATE_TIME_RZK::FromRaw(HostU32(bytes.data() + TimeWrittenOffset(*layout)));
    // Every field of the table gets a value, so afterwards values holds exactly this group's
    // controls and the time.
    for (const SSysField& f : layout->fields)
        values.Set(f.page, f.control, ReadShownValue(f, bytes));
    return true;
}
