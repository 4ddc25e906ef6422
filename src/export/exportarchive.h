#pragma once

#include "export/exportexcel.h"

#include <QDate>
#include <QString>

class COperationContext;
class CRZKDataItemArchBlock;

// The device and its archive to export.
struct SExportSource
{
    QString deviceName;
    int type_dev = 0;
    const CRZKDataItemArchBlock* block = nullptr;
};

struct SExportFileResult
{
    int result = EXPORT_FAILED;  // EXPORT_OK, EXPORT_CANCELLED or EXPORT_FAILED
    QString errorText;           // shown with the caption "Ошибка" when not empty
    QString outputPath;          // the file written (or that would have been)

    bool Ok() const { return result == EXPORT_OK; }
};

// The export once template and output file are chosen: removes an older file of the
// output name, opens the template, fills it and saves it. A failure or a cancel leaves no
// output file. Progress and cancel go through ctx (may be null).
SExportFileResult ExportArchiveWithTemplate(const QString& templatePath, const QString& outputPath, const SExportSource& src,
                                            COperationContext* ctx);

// Everything the export needs without settings or a dialog, for the command-line tool.
struct SExportFileParams
{
    QString templatesDir;  // folder with "list.txt"
    int reportIndex = 0;   // among the reports of the model, in file order
    QString outputPath;    // the file to write; empty: the proposed name in outputDir
    QString outputDir;     // folder of the proposed name (may be empty: current folder)
    QDate date;            // date of the proposed name; today when invalid
};

// Picks report reportIndex of the model from "list.txt" and exports into it.
SExportFileResult ExportArchiveToFile(const SExportFileParams& params, const SExportSource& src, COperationContext* ctx);
