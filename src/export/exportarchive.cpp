/*
 * Fills a report template with an archive and saves it under the output path. ExportArchiveToFile
 * picks the model's report from the template list and proposes an output name when none is given.
 * ExportArchiveWithTemplate then opens the template, lets ExportExcel fill it and saves only when
 * filling succeeded.
 */
#include "export/exportarchive.h"

#include "device/modeltable.h"
#include "export/excel2010.h"
#include "export/exportparam.h"
#include "export/fileio.h"
#include "export/reportlist.h"

#include <QDir>

SExportFileResult ExportArchiveWithTemplate(const QString& templatePath, const QString& outputPath, const SExportSource& src,
                                            COperationContext* ctx)
{
    SExportFileResult res;
    res.outputPath = outputPath;
    // A missing archive gives EXPORT_FAILED with no error text.
    if (src.block == nullptr)
        return res;
    // An older file of the output name stays as it is until the new report replaces it in one
    // rename; the output may still not be the template itself.
    if (ExportFile::IsSameFile(templatePath, outputPath)) {
        res.errorText = QStringLiteral("Файл \"%1\" - это шаблон отчёта, записать отчёт поверх него нельзя.\n"
                                       "Укажите другое имя файла.")
                            .arg(QDir::toNativeSeparators(outputPath));
        return res;
    }
    CExcel2010 xl;
    if (!xl.Start() || !xl.OpenTemplate(templatePath)) {
        res.errorText = xl.GetErrorText();
        return res;
    }
    // The result and message are copied even on success, so a message from ExportExcel reaches the
    // caller.
    const SExportOutcome filled = ExportExcel(xl, src.type_dev, src.deviceName, *src.block, ctx);
    res.result = filled.result;
    res.errorText = filled.message;
    if (filled.Ok()) {
        xl.GoToStart();
        // A failed save turns a successful fill into EXPORT_FAILED with the workbook's error text.
        if (!xl.SaveAs(outputPath)) {
            res.result = EXPORT_FAILED;
            res.errorText = xl.GetErrorText();
        }
    }
    // Runs on every path after opening, so an unsaved workbook is dropped after a failure or
    // cancel.
    xl.Close();
    return res;
}

SExportFileResult ExportArchiveToFile(const SExportFileParams& params, const SExportSource& src, COperationContext* ctx)
{
    SExportFileResult res;
    const CExportTemplateList list = LoadTemplateList(params.templatesDir);
    const auto& reports = list.ForType(src.type_dev);
    // Early failures here leave outputPath empty in the result.
    if (reports.empty()) {
        res.errorText = QStringLiteral("В папке шаблонов \"%1\" нет отчётов для прибора %2 (файл list.txt).")
                            .arg(QDir::toNativeSeparators(params.templatesDir), GetDevTypeName(src.type_dev));
        return res;
    }
    // reportIndex counts from 0 among the model's reports, for example 0..2 when there are three.
    if (params.reportIndex < 0 || params.reportIndex >= int(reports.size())) {
        res.errorText = QStringLiteral("Нет отчёта с номером %1: для прибора %2 их %3.")
                            .arg(params.reportIndex)
                            .arg(GetDevTypeName(src.type_dev))
                            .arg(reports.size());
        return res;
    }
    const _EXPORT_TEMPLATE_EXCEL& rep = reports[size_t(params.reportIndex)];
    QString out = params.outputPath;
    // An empty output path gets a proposed name in outputDir, dated today when no valid date is
    // given, with the report's output extension.
    if (out.isEmpty()) {
        const QDate date = params.date.isValid() ? params.date : QDate::currentDate();
        out = ApplyOutputExtension(ProposeExportFileName(params.outputDir, src.deviceName, date), rep.ext_out);
    }
    // The template file name comes from the report entry and is resolved inside the templates
    // folder.
    return ExportArchiveWithTemplate(QDir(params.templatesDir).filePath(TemplateFileName(rep)), out, src, ctx);
}
