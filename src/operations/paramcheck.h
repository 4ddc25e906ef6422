#pragma once

#include "operations/paramgroups.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// A field of a settings group whose value the parameter pages would not take: a number outside
// its range (and none of its special values), a list code without an item, a check mark other
// than 0 or 1, a switching hour above 24.
struct SParamFieldFault
{
    EParamGroup group = PARAM_GROUP_COUNT;
    int offset = 0;   // of the field in the group
    QString page;     // title of the page that shows it ("Контур", "Недельная программа")
    QString label;    // its label, or the switching time ("ПН Норма 1")
    int32_t code = 0; // what the block holds, as the field reads it (signed where it is)
    uint32_t raw = 0; // the field's bytes as an unsigned number
    QString shown;    // the value as the page would take it (a number with its decimals)
    QString allowed;  // "15..90 or 0 (ВЫКЛ)", "0 \"СТОП\", 1 \"АВТО\"", ...
};

// The faulty fields of a group's block, in block order; empty when every field is within the
// ranges and lists of its page. The system kind that chooses labels and ranges comes from
// `lastRead` when it has the group's size (the kind is never written), else from the block.
std::vector<SParamFieldFault> CheckParamGroupFields(int type_dev, EParamGroup group, const QByteArray& block,
                                                    const QByteArray& lastRead);
