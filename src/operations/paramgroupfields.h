#pragma once

#include "device/systemblock.h"
#include "operations/paramgroups.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

// A settings group of any model as the values its pages show, and the block a write sends built
// back from those values: the field tables of the system, sensor, control loop and pump groups,
// the switching hours of the weekly program. Whatever goes to a device is made this way, never
// from bytes a user or a file supplied.

// The page values a block stands for, with its time of writing. False (and `values` untouched)
// for a group the model does not have or a block of the wrong size.
bool FillGroupPageValues(int type_dev, EParamGroup group, const QByteArray& block, CSysFieldValues& values);

// The block the values stand for: zeros where no field is named, the time of writing and the
// check word 0, and the bytes a group takes over from the block last read (the control loop's
// byte 1, the system kind and byte 4 of the system blocks, the model 6 sensor bytes without a
// field) from `lastRead` when it has the group's size. Empty for a group the model does not have.
QByteArray BuildGroupFromPageValues(int type_dev, EParamGroup group, const CSysFieldValues& values,
                                    const QByteArray& lastRead);

// The fields the pages show of a group, in block order (empty for the weekly program, whose
// hours have no field table, and for a group the model does not have).
std::span<const SSysField> GetGroupPageFields(int type_dev, EParamGroup group);

// Offset of the 28 (hour, minute) switching times in a group, or -1 when it has none.
int GetGroupWeekOffset(int type_dev, EParamGroup group);

// The switching time of the weekly program at an index (0..27, block order) as its page names
// it: day and column, "ПН Норма 1" .. "ВС Ниже 2".
QString GetWeekSwitchLabel(size_t index);

// Per byte of a group: true where a write takes the byte from the page values (a field or a
// switching hour), false where it is zero or taken over from the block last read.
std::vector<bool> GetGroupSettingBytes(int type_dev, EParamGroup group);

// The groups to write: every group of `edited` that differs from `current` (the groups last
// read), marked and built from its page fields as it is sent (BuildGroupFromPageValues): zeros where
// no field is named, the time of writing and the check word 0, the bytes a group takes over
// from `current`. The model 1 sensor group thus goes out as 16 zero bytes but its setting in
// byte 1. A group whose change does not survive the building is not marked; nothing is marked
// when nothing changed.
SParamGroupSet BuildParamWriteSet(const SParamGroupSet& edited, const SParamGroupSet& current);
