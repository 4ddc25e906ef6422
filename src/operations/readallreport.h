#pragma once

#include "device/paramtaskio.h"
#include "operations/readallresults.h"

#include <QString>
#include <QStringList>

// The summary of "Считать всё" in the status report's box style, as the lines a log control
// appends one by one: per object its name and one table per network (reachability and the
// line's error once), then per device its model, serial number, archive hours read, clock
// deviation and "выполнено" or the error text. Objects are parted as in the status report.
QStringList BuildReadAllReportLines(const CArrayEx<_PARAM_IO_OBJ>& objects, const CReadAllNetMap& netResults,
                                    const CReadAllDevMap& devResults);

// The result column of one device: "выполнено", the error text, or "не считан" for a device
// the operation never got to (its network failed, or it was cancelled first).
QString ReadAllResultText(const CReadAllDevMap& devResults, int idDev);
