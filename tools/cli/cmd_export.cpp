/*
 * Provides the "export" command. It checks the device id, the templates folder and the report
 * number, loads the device and its whole stored hourly archive, and refuses a report number past
 * the model's list. It then runs ExportArchiveToFile inside CExportOp through RunOperation, and
 * prints the written file's path on success.
 */
#include "commands.h"

#include "runop.h"

#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "export/exportarchive.h"
#include "export/reportlist.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

namespace {

// The export as an operation, so that it has progress on the terminal and Ctrl+C.
class CExportOp : public COperation
{
public:
    // The source holds a pointer to the archive block, which lives in RunExport and must outlive
    // the operation.
    CExportOp(const SExportFileParams& params, const SExportSource& source) : m_params(params), m_source(source) {}
    QString GetCaption() const override { return QStringLiteral("Экспорт"); }
    // The export gets the frame. Any result other than EXPORT_OK fails the operation, and the
    // export's error text becomes the frame's last error.
    int DoWork(COperationFrame& frame) override
    {
        m_result = ExportArchiveToFile(m_params, m_source, &frame);
        if (m_result.result == EXPORT_OK)
            return OP_RESULT_OK;
        frame.SetLastErrorText(m_result.errorText);
        return OP_RESULT_FAILED;
    }
    const SExportFileResult& Result() const { return m_result; }

private:
    SExportFileParams m_params;
    SExportSource m_source;
    SExportFileResult m_result;
};

int RunExport(CCliEnv& env, const CCliArgs& args)
{
    const auto id = ParseSingleId(args, QStringLiteral("device id"));
    if (!id)
        return CLI_EXIT_FAILED;
    const auto templates = args.Value(QStringLiteral("templates"));
    if (!templates)
        return Fail(QStringLiteral("export needs --templates DIR (the folder with list.txt)"));
    SExportFileParams params;
    params.templatesDir = *templates;
    if (const auto report = args.Value(QStringLiteral("report"))) {
        // The user counts from 1 and the index from 0: "--report 3" gives reportIndex 2. Without
        // --report, the index keeps the default of params.
        const auto n = ParseWholeNumber(*report, 1, 1000);
        if (!n)
            return Fail(QStringLiteral("--report must be the number of a report of the model, counted from 1"));
        params.reportIndex = static_cast<int>(*n - 1);
    }
    params.outputPath = args.ValueOr(QStringLiteral("out"), QString());
    // Today's date goes to the export; by the help text, it names the file when --out is absent.
    params.date = QDate::currentDate();

    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    QString serial;
    uint8_t type = 0;
    uint8_t address = 0;
    // Gives the device's type and address, which select the archive and build the source's text.
    if (!CObjTreeStore(*db).LoadDev(*id, serial, type, address))
        return Fail(QStringLiteral("no device id %1").arg(*id));
    QDateTime first;
    QDateTime last;
    CRZKDataItemArchBlock block;
    // The whole stored range, from the first hour to the last, is loaded. An empty block counts as
    // no archive.
    if (!db->GetArchHRange(type, *id, first, last)
        || !db->LoadArchH(type, *id, first, last, block) || block.GetCount() == 0)
        return Fail(QStringLiteral("device %1 has no stored hourly archive; read it first with \"read archive\"").arg(*id));

    // The export counts its reports from 0; the user counts them from 1, so a number past the
    // list is refused here in the user's terms.
    const auto& reports = LoadTemplateList(params.templatesDir).ForType(type);
    // With two reports for the type, "--report 3" gives index 2, which is refused as "numbered 1
    // to 2". When the list has no reports for the type, no check is made here.
    if (!reports.empty() && params.reportIndex >= static_cast<int>(reports.size()))
        return Fail(QStringLiteral("--report %1: list.txt has %2 report(s) for %3, numbered 1 to %2")
                        .arg(params.reportIndex + 1)
                        .arg(reports.size())
                        .arg(GetDevTypeName(type)));

    CExportOp op(params, {TreeDeviceText(type, address, serial), type, &block});
    const int code = RunOperation(env, op);
    // Prints the path from the export's result, which also covers the name chosen when --out is
    // absent.
    if (code == OP_RESULT_OK)
        PrintOut(op.Result().outputPath);
    // The operation's result code is turned into the tool's exit code.
    return ExitCodeOf(code);
}

}  // namespace

std::vector<SCliCommand> ExportCommands()
{
    // All three options take values, and the command has no flags.
    return {
        {QStringLiteral("export"), QStringLiteral("DEVICE --templates DIR [--report N] [--out FILE]"),
         QStringLiteral("fill a report template with the device's stored hourly archive; prints the file"),
         QStringLiteral("DIR holds \"list.txt\" and the templates; N picks the model's report in list order\n"
                        "(default 1). Without --out the file is named after the device and today's date,\n"
                        "in the current folder. Every stored hour of the device is exported."),
         {QStringLiteral("templates"), QStringLiteral("report"), QStringLiteral("out")}, {}, RunExport},
    };
}
