/*
 * Converts a settings group block into page values and back, choosing the path by group. System
 * groups go to the system block code. The weekly program is read and written here from its (hour,
 * minute) pairs. Sensor, pump and control groups go to the loop group tables, except that sensors
 * use the sensor layout when the model has one. Both directions first ask the model table for the
 * group size.
 */
#include "documents/paramgroupvalues.h"

#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/sensorgroupfields.h"
#include "device/wireconv.h"

namespace {

// The weekly program group of models 1 and 6: 28 (hour, minute) pairs, then the time of writing.
constexpr int kWeekTimeOffset = static_cast<int>(2 * WEEK_POINT_COUNT);

ELoopGroup LoopGroupOf(EParamGroup group)
{
    // Every group other than sensors and pumps maps to the control loop group.
    return group == PARAM_GROUP_SENS ? LOOP_GROUP_SENS : group == PARAM_GROUP_PUMP ? LOOP_GROUP_PUMP : LOOP_GROUP_CONT;
}

}  // namespace

bool FillParamGroupValues(int type_dev, EParamGroup group, const QByteArray& block, CSysFieldValues& values)
{
    // A size of 0 marks a group the model lacks. The block must be exactly the group size, so a
    // short block never reaches the fixed offsets read below.
    if (GetParamGroupSize(type_dev, group) == 0 || static_cast<unsigned>(block.size()) != GetParamGroupSize(type_dev, group))
        return false;
    switch (group) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return FillSystemFields(type_dev, block, values);
    case PARAM_GROUP_WEEK: {
        CSysFieldValues week;
        for (size_t i = 0; i < WEEK_POINT_COUNT; ++i)
            week.weekHours[i] = static_cast<uint8_t>(block[static_cast<int>(2 * i)]);
        // The time of writing follows the last pair and is read as a 32-bit value converted to
        // host order.
        week.timeWritten = _DATE_TIME_RZK::FromRaw(HostU32(ByteData(block) + kWeekTimeOffset));
        // `values` is replaced only here, after the whole block has been read.
        values = week;
        return true;
    }
    case PARAM_GROUP_SENS:
        if (GetSensGroupLayout(type_dev))
            return FillSensGroupFields(type_dev, block, values);
        return FillLoopGroupFields(type_dev, LOOP_GROUP_SENS, block, values);
    default:
        return FillLoopGroupFields(type_dev, LoopGroupOf(group), block, values);
    }
}

QByteArray BuildParamGroupBlock(int type_dev, EParamGroup group, const CSysFieldValues& values,
                                const QByteArray& lastRead)
{
    const unsigned size = GetParamGroupSize(type_dev, group);
    if (size == 0)
        return {};
    switch (group) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return BuildSystemBlock(type_dev, values);
    case PARAM_GROUP_WEEK: {
        // Minute bytes and the time of writing stay zero, and nothing is taken from `lastRead` for
        // this group.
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
