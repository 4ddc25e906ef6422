#pragma once

#include "operations/paramgroups.h"

#include <QString>
#include <QStringList>

#include <vector>

// The differences between two settings sets of one model, field by field, as the parameter
// pages name them: the page (with the system's letter on two-system models), the field's label
// with its unit, and both values as the page shows them. Built from the same field tables that
// lay out the pages and build the blocks.
struct SParamChange
{
    EParamGroup group = PARAM_GROUP_COUNT;
    QString page;    // "Контур A", "Настройки датчиков", "Недельная программа"
    QString label;   // "Задающая температура в \"НОРМ\", °С", or the switching time "ПН Норма 1"
    QString before;  // "50.00"
    QString after;   // "55.00"

    // "Контур A / Задающая температура в \"НОРМ\", °С: 50.00 → 55.00"
    QString Text() const;
};

// Every field and switching time whose value differs between `before` and `after`, group by
// group in the model's order, fields in block order. Only groups both sets hold with the
// model's size are compared; with `onlyMarked` only the groups `after` marks. Times of writing
// and check words never count. The system kind that chooses a label comes from `before`.
std::vector<SParamChange> DiffParamSets(const SParamGroupSet& before, const SParamGroupSet& after,
                                        bool onlyMarked = false);

// The lines of DiffParamSets (SParamChange::Text).
QStringList DescribeParamChanges(const SParamGroupSet& before, const SParamGroupSet& after, bool onlyMarked = false);

// The title of the page a group's field stands on as the confirmation and the history name it.
QString ParamChangePage(EParamGroup group, const QString& pageTitle);
