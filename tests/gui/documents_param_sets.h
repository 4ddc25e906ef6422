#pragma once

// Settings groups for the page tests: what a device holds in valid form.
#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/paramranges.h"
#include "device/sensorgroupfields.h"
#include "operations/paramgroupfields.h"
#include "operations/paramgroups.h"

#include <span>

// The field table of a model's group.
inline std::span<const SSysField> TableOf(int type, EParamGroup g)
{
    switch (g) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return GetSysFields(type);
    case PARAM_GROUP_SENS:
        if (const SSensGroupLayout* l = GetSensGroupLayout(type))
            return l->fields;
        return GetLoopGroupLayout(type, LOOP_GROUP_SENS)->fields;
    case PARAM_GROUP_CONT:
        return GetLoopGroupLayout(type, LOOP_GROUP_CONT)->fields;
    case PARAM_GROUP_PUMP:
        return GetLoopGroupLayout(type, LOOP_GROUP_PUMP)->fields;
    default:
        return {};
    }
}

// A set of valid groups: every number at its minimum, every list at its first item, the
// given system kinds.
inline SParamGroupSet PlainSet(int type, int kindA = 1, int kindB = 1)
{
    SParamGroupSet set;
    set.type_dev = type;
    for (EParamGroup g : GetParamGroupsOfModel(type)) {
        CSysFieldValues values;
        const int kind = g == PARAM_GROUP_SYS_B ? kindB : kindA;
        values.systemKind = static_cast<uint8_t>(g == PARAM_GROUP_SYS_A || g == PARAM_GROUP_SYS_B ? kind : 0);
        for (const SSysField& f : TableOf(type, g)) {
            const SParamRange* r = GetParamRange(type, static_cast<EParamPage>(f.page), f.control, kind);
            values.Set(f.page, f.control, f.kind == SF_NUMBER && r ? r->min : 0.0);
        }
        set.groups[g] = BuildGroupFromPageValues(type, g, values, {});
    }
    return set;
}
