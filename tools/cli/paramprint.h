#pragma once

#include "operations/paramcheck.h"
#include "operations/paramgroups.h"

#include <QJsonObject>
#include <QStringList>

// The settings of a device as the parameter pages show them, one text line each: per group a
// heading, then the fields of each page under the page's title ("label: text"), the weekly
// program as a grid of hours, the time the group was last written into the device. Groups
// without page fields show their bytes in hex. `doc` is what ParamSetToJson made of `set`.
QStringList DescribeParamSet(const SParamGroupSet& set, const QJsonObject& doc);

// One line per field a write refuses: "loop, Контур, \"Режим работы\": 200; allowed: 0 \"СТОП\", …".
QStringList DescribeParamFaults(const std::vector<SParamFieldFault>& faults);
