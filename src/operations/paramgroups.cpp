/*
 * Maps each model to its settings groups and their byte sizes, names the groups by title and by
 * key, and compares two blocks of one group. The comparison first checks both blocks against
 * GetParamGroupSize, then decodes them into the model's record type and lets ParamDiffers,
 * SensGroupsDiffer or SystemBlocksDiffer judge them. A set counts as complete only when each group
 * of its model has exactly the model's size.
 */
#include "operations/paramgroups.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/sensorgroupfields.h"
#include "device/systemblock.h"

#include <cstring>

namespace {

// Decodes both host-order blocks into records of type R. A block that does not decode counts as a
// difference, so an unreadable group is never taken as unchanged.
template <typename R>
bool RecordsDiffer(const QByteArray& a, const QByteArray& b)
{
    R ra;
    R rb;
    if (!ra.FromHost(ByteData(a), static_cast<size_t>(a.size()))
        || !rb.FromHost(ByteData(b), static_cast<size_t>(b.size())))
        return true;
    return ParamDiffers(ra, rb);
}

}  // namespace

// The order returned is the order in which groups are read and written (DoOwnSteps, ReadDevice). A
// model that matches neither check gets an empty list, which makes IsComplete false.
std::vector<EParamGroup> GetParamGroupsOfModel(int type_dev)
{
    if (IsSingleLoopModel(type_dev))
        return {PARAM_GROUP_SENS, PARAM_GROUP_CONT, PARAM_GROUP_PUMP, PARAM_GROUP_WEEK};
    if (IsTwoSystemModel(type_dev))
        return {PARAM_GROUP_SENS, PARAM_GROUP_SYS_A, PARAM_GROUP_SYS_B};
    return {};
}

// Answers 0 for a group the model lacks. For example, the control loop of a two-system model has
// size 0, so ParamGroupDiffers treats any block of it as differing.
unsigned GetParamGroupSize(int type_dev, EParamGroup group)
{
    switch (group) {
    case PARAM_GROUP_SENS:
        return GetSensBlockSize(type_dev);
    case PARAM_GROUP_CONT:
        return IsSingleLoopModel(type_dev) ? sizeof(_CONT_RZK04) : 0;
    case PARAM_GROUP_PUMP:
        return IsSingleLoopModel(type_dev) ? sizeof(_PUMP_RZK04) : 0;
    case PARAM_GROUP_WEEK:
        return IsSingleLoopModel(type_dev) ? sizeof(_WEEK_RZK04) : 0;
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return GetSystemBlockSize(type_dev);
    default:
        return 0;
    }
}

QString GetParamGroupKey(EParamGroup group)
{
    // The table is indexed by the enum value, so its entries must stay in EParamGroup order. A
    // value out of range gives an empty string.
    static const char* keys[PARAM_GROUP_COUNT] = {"sensors", "loop", "pumps", "week", "system_a", "system_b"};
    return group >= 0 && group < PARAM_GROUP_COUNT ? QString::fromLatin1(keys[group]) : QString();
}

// Searches all six keys in turn. An unknown key yields PARAM_GROUP_COUNT, which callers must check
// before they index the group arrays with it.
EParamGroup ParamGroupFromKey(const QString& key)
{
    for (int g = 0; g < PARAM_GROUP_COUNT; ++g)
        if (GetParamGroupKey(static_cast<EParamGroup>(g)) == key)
            return static_cast<EParamGroup>(g);
    return PARAM_GROUP_COUNT;
}

bool SParamGroupSet::AnyMarked() const
{
    for (bool m : marks)
        if (m)
            return true;
    return false;
}

bool SParamGroupSet::IsComplete() const
{
    const auto list = GetParamGroupsOfModel(type_dev);
    if (list.empty())
        return false;
    // Only the model's own groups are checked, so bytes held in groups the model lacks do not stop
    // a set from being complete.
    for (EParamGroup g : list)
        if (static_cast<unsigned>(groups[g].size()) != GetParamGroupSize(type_dev, g))
            return false;
    return true;
}

bool ParamGroupDiffers(int type_dev, EParamGroup group, const QByteArray& a, const QByteArray& b)
{
    const unsigned size = GetParamGroupSize(type_dev, group);
    // The size check runs before any decoding: a 15-byte block against a 16-byte group answers
    // true at once.
    if (size == 0 || static_cast<unsigned>(a.size()) != size || static_cast<unsigned>(b.size()) != size)
        return true;
    switch (group) {
    case PARAM_GROUP_SENS:
        // Two models compare their sensor groups as whole records; every other model goes through
        // SensGroupsDiffer.
        if (type_dev == DEV_RZK04M_03)
            return RecordsDiffer<_SENS_RZK04>(a, b);
        if (type_dev == DEV_RZK04P_03)
            return RecordsDiffer<_SENS_RZK04P>(a, b);
        return SensGroupsDiffer(type_dev, a, b);
    case PARAM_GROUP_CONT:
        return RecordsDiffer<_CONT_RZK04>(a, b);
    case PARAM_GROUP_PUMP:
        return RecordsDiffer<_PUMP_RZK04>(a, b);
    case PARAM_GROUP_WEEK:
        return RecordsDiffer<_WEEK_RZK04>(a, b);
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return SystemBlocksDiffer(type_dev, a, b);
    default:
        return true;
    }
}

QString GetParamGroupTitle(EParamGroup group)
{
    switch (group) {
    case PARAM_GROUP_SENS: return QStringLiteral("Настройки датчиков");
    case PARAM_GROUP_CONT: return QStringLiteral("Контур");
    case PARAM_GROUP_PUMP: return QStringLiteral("Насосы");
    case PARAM_GROUP_WEEK: return QStringLiteral("Недельная программа");
    case PARAM_GROUP_SYS_A: return QStringLiteral("Система A");
    case PARAM_GROUP_SYS_B: return QStringLiteral("Система B");
    // PARAM_GROUP_COUNT is listed so the switch names every enumerator; it and any value outside
    // the enum get an empty title.
    case PARAM_GROUP_COUNT: break;
    }
    return {};
}
