/*
 * Connects each settings group of a model to its page fields: decoding a block into
 * CSysFieldValues, building a block back from values, listing the fields and the weekly program's
 * offset, and marking which bytes hold settings. System groups use the system block functions, the
 * weekly group is handled here byte by byte, the sensor group uses its own layout when the model
 * has one and the loop layout otherwise, and the other groups map to loop groups.
 * BuildParamWriteSet decodes and rebuilds edited blocks to decide which groups actually need
 * writing.
 */
#include "operations/paramgroupfields.h"

#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/sensorgroupfields.h"
#include "device/wireconv.h"

namespace {

// The weekly program group of models 1 and 6: 28 (hour, minute) pairs, then the time of writing.
constexpr int kWeekTimeOffset = static_cast<int>(2 * WEEK_POINT_COUNT);
constexpr int kSystemKindOffset = SYSTEM_OFF_KIND;
// When a system group is rebuilt, this byte and the kind byte come from the last read block, not
// from the edited values.
constexpr int kSystemByte4Offset = 4;

ELoopGroup LoopGroupOf(EParamGroup group)
{
    // Any group other than the sensor and pump groups is treated as the contour loop group.
    return group == PARAM_GROUP_SENS ? LOOP_GROUP_SENS : group == PARAM_GROUP_PUMP ? LOOP_GROUP_PUMP : LOOP_GROUP_CONT;
}

bool HasSize(int type_dev, EParamGroup group, const QByteArray& block)
{
    const unsigned size = GetParamGroupSize(type_dev, group);
    return size != 0 && static_cast<unsigned>(block.size()) == size;
}

bool IsSystemGroup(EParamGroup group)
{
    return group == PARAM_GROUP_SYS_A || group == PARAM_GROUP_SYS_B;
}

}  // namespace

bool FillGroupPageValues(int type_dev, EParamGroup group, const QByteArray& block, CSysFieldValues& values)
{
    if (!HasSize(type_dev, group, block))
        return false;
    switch (group) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return FillSystemFields(type_dev, block, values);
    // Hour i is the byte at offset 2i; the minute bytes are not read, and the time of writing is
    // the 32-bit value after the 28 pairs (offset 56). The result is built fresh and assigned, so
    // every other member of values is reset.
    case PARAM_GROUP_WEEK: {
        CSysFieldValues week;
        for (size_t i = 0; i < WEEK_POINT_COUNT; ++i)
            week.weekHours[i] = static_cast<uint8_t>(block[static_cast<int>(2 * i)]);
        week.timeWritten = _DATE_TIME_RZK::FromRaw(HostU32(ByteData(block) + kWeekTimeOffset));
        values = week;
        return true;
    }
    case PARAM_GROUP_SENS:
        // A model with its own sensor layout uses it; the others decode the sensor group as a loop
        // group.
        if (GetSensGroupLayout(type_dev))
            return FillSensGroupFields(type_dev, block, values);
        return FillLoopGroupFields(type_dev, LOOP_GROUP_SENS, block, values);
    default:
        return FillLoopGroupFields(type_dev, LoopGroupOf(group), block, values);
    }
}

QByteArray BuildGroupFromPageValues(int type_dev, EParamGroup group, const CSysFieldValues& values,
                                    const QByteArray& lastRead)
{
    const unsigned size = GetParamGroupSize(type_dev, group);
    if (size == 0)
        return {};
    switch (group) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B: {
        // Without a last read of full size the block is built from the values alone.
        if (!HasSize(type_dev, group, lastRead))
            return BuildSystemBlock(type_dev, values);
        CSysFieldValues taken = values;
        taken.systemKind = static_cast<uint8_t>(lastRead[kSystemKindOffset]);
        taken.byte4 = static_cast<uint8_t>(lastRead[kSystemByte4Offset]);
        return BuildSystemBlock(type_dev, taken);
    }
    case PARAM_GROUP_WEEK: {
        // The block starts zeroed and only hours are set, so minutes and the time of writing go
        // out as zero and lastRead is not used.
        QByteArray block(static_cast<int>(size), '\0');
        for (size_t i = 0; i < WEEK_POINT_COUNT; ++i)
            block[static_cast<int>(2 * i)] = static_cast<char>(values.weekHours[i]);
        return block;
    }
    case PARAM_GROUP_SENS:
        if (GetSensGroupLayout(type_dev))
            return BuildSensGroupBlock(type_dev, values, lastRead);
        return BuildLoopGroupBlock(type_dev, LOOP_GROUP_SENS, values, lastRead);
    default:
        return BuildLoopGroupBlock(type_dev, LoopGroupOf(group), values, lastRead);
    }
}

std::span<const SSysField> GetGroupPageFields(int type_dev, EParamGroup group)
{
    // The weekly group has no page fields; its hours are found through GetGroupWeekOffset instead.
    if (GetParamGroupSize(type_dev, group) == 0 || group == PARAM_GROUP_WEEK)
        return {};
    if (IsSystemGroup(group))
        return GetSysFields(type_dev);
    if (group == PARAM_GROUP_SENS) {
        if (const SSensGroupLayout* layout = GetSensGroupLayout(type_dev))
            return layout->fields;
    }
    const SLoopGroupLayout* layout = GetLoopGroupLayout(type_dev, LoopGroupOf(group));
    // A model with no loop layout for the group gives an empty list.
    return layout ? layout->fields : std::span<const SSysField>();
}

int GetGroupWeekOffset(int type_dev, EParamGroup group)
{
    if (GetParamGroupSize(type_dev, group) == 0)
        return -1;
    // The weekly group's hours start at its first byte; system groups take the offset from their
    // layout, every other group has none (-1).
    if (group == PARAM_GROUP_WEEK)
        return 0;
    if (IsSystemGroup(group)) {
        const SSysLayout* layout = GetSysLayout(type_dev);
        return layout ? layout->weekOffset : -1;
    }
    return -1;
}

std::vector<bool> GetGroupSettingBytes(int type_dev, EParamGroup group)
{
    std::vector<bool> setting(GetParamGroupSize(type_dev, group), false);
    for (const SSysField& f : GetGroupPageFields(type_dev, group)) {
        // A 16-bit field at offset 10 marks bytes 10 and 11; the size check keeps a field reaching
        // past the group from writing outside the vector.
        const size_t width = f.bits == 16 ? 2 : 1;
        for (size_t i = 0; i < width && f.offset + i < setting.size(); ++i)
            setting[f.offset + i] = true;
    }
    const int week = GetGroupWeekOffset(type_dev, group);
    if (week >= 0) {
        for (size_t i = 0; i < WEEK_POINT_COUNT; ++i)
            setting[static_cast<size_t>(week) + 2 * i] = true;
    }
    return setting;
}

QString GetWeekSwitchLabel(size_t index)
{
    static const char16_t* const kDays[] = {u"ПН", u"ВТ", u"СР", u"ЧТ", u"ПТ", u"СБ", u"ВС"};
    static const char16_t* const kColumns[] = {u"Норма 1", u"Ниже 1", u"Норма 2", u"Ниже 2"};
    if (index >= WEEK_POINT_COUNT)
        return {};
    // WeekPointIndex: (day × 2 + period) × 2 + level; the columns run period by period.
    return QStringLiteral("%1 %2").arg(QString::fromUtf16(kDays[index / 4]), QString::fromUtf16(kColumns[index % 4]));
}

SParamGroupSet BuildParamWriteSet(const SParamGroupSet& edited, const SParamGroupSet& current)
{
    SParamGroupSet out;
    out.type_dev = edited.type_dev;
    const int type = edited.type_dev;
    for (EParamGroup g : GetParamGroupsOfModel(type)) {
        const QByteArray& lastRead = current.groups[g];
        // Blocks that already match the last read are skipped before any decoding.
        if (!ParamGroupDiffers(type, g, edited.groups[g], lastRead))
            continue;
        CSysFieldValues values;
        if (!FillGroupPageValues(type, g, edited.groups[g], values))
            continue;
        // What goes out is made from the fields; a change only in bytes the device's block keeps
        // (or none that survives the building) is no change.
        QByteArray send = BuildGroupFromPageValues(type, g, values, lastRead);
        if (!ParamGroupDiffers(type, g, send, lastRead))
            continue;
        // The output holds only the groups that will be written, each marked, with the rebuilt
        // block rather than the edited one.
        out.groups[g] = send;
        out.marks[g] = true;
    }
    return out;
}
