#pragma once

#include "device/paramtaskio.h"
#include "operations/statusresults.h"

#include <QString>
#include <QStringList>


// Splits a text into lines of at most `width` characters at blanks, tabs and line breaks;
// a word longer than a line is cut.
QStringList WrapReportText(const QString& text, int width = 45);

// The status report as the lines a log control appends one by one: per object its name
// and one box-drawn table per network. Between objects stands a line holding "\r\n",
// which with the separators around it leaves two empty lines. A device that answered lists
// the faults its state word encodes, one per row.
QStringList BuildStatusReportLines(const CArrayEx<_PARAM_IO_OBJ>& objects,
                                   const CCheckStatNetMap& netResults,
                                   const CCheckStatDevMap& devResults);

// The lines joined the way the log appends them: "\r\n" in front of every line but the
// first.
QString JoinLogLines(const QStringList& lines);
