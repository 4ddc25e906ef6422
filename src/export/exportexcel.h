#pragma once

#include <QString>

class CExcel2010;
class COperationContext;
class CRZKDataItemArchBlock;

// How filling a template ended; the codes are those operations end with.
enum EExportResult : int
{
    EXPORT_OK = 1,
    EXPORT_CANCELLED = 2,
    EXPORT_FAILED = 1281,
};

struct SExportOutcome
{
    int result = EXPORT_FAILED;
    // The text to show the user with the caption "Ошибка"; empty when nothing is shown
    // (success, cancel, an empty archive).
    QString message;

    bool Ok() const { return result == EXPORT_OK; }
};

// Binding names of a model type in the order their fields are written; empty for an
// unknown model.
QStringList GetExportBindingNames(int type_dev);

// Fills the open template with the archive block of a device of model type_dev: renames
// the first worksheet to the device name, copies the formats of the named cells down over
// the rows the records take and writes the records newest first, starting in the named
// cells' own row. Progress goes to ctx (may be null); clearing its running flag cancels.
SExportOutcome ExportExcel(CExcel2010& xl, int type_dev, const QString& deviceName, const CRZKDataItemArchBlock& block,
                           COperationContext* ctx);
