#pragma once

#include "device/systemblock.h"
#include "operations/paramgroups.h"

#include <QByteArray>

// A settings group of any model as page values and back, through the field table of the group
// (system, sensor, control loop and pump groups) or the switching-time layout (weekly program).

// False (and `values` untouched) for a group the model does not have or a block of the wrong size.
bool FillParamGroupValues(int type_dev, EParamGroup group, const QByteArray& block, CSysFieldValues& values);
// The block the values stand for; bytes a group takes over come from `lastRead`. Empty for a
// group the model does not have.
QByteArray BuildParamGroupBlock(int type_dev, EParamGroup group, const CSysFieldValues& values,
                                const QByteArray& lastRead);
