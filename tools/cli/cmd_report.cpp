/*
 * Writes the visit report of one device, or of every device of an object, as a PDF with an HTML
 * copy beside it. RunReport first checks --out and that exactly one target was given. It then
 * builds the visit span from the optional times, resolves the device ids, builds and writes the
 * report, and prints both file paths. Every check that needs no database runs before the database
 * is opened.
 */
#include "commands.h"

#include "report/visitreport.h"
#include "report/visitreportfile.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm";

// Returns nullopt both when the option is absent and when it is invalid; only the invalid case
// sets bad and prints an error. The caller tells the two apart through bad.
std::optional<QDateTime> ParseTime(const CCliArgs& args, const QString& name, bool& bad)
{
    const auto text = args.Value(name);
    if (!text)
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text->trimmed(), QLatin1String(kTimeFormat));
    if (!t.isValid()) {
        Fail(QStringLiteral("--%1 needs \"YYYY-MM-DD HH:MM\"").arg(name));
        bad = true;
        return std::nullopt;
    }
    return t;
}

int RunReport(CCliEnv& env, const CCliArgs& args)
{
    const auto out = args.Value(QStringLiteral("out"));
    // The check on the extension ignores case, so "FILE.PDF" is accepted.
    if (!out || !out->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return Fail(QStringLiteral("report needs --out FILE.pdf"));
    const auto object = args.Value(QStringLiteral("object"));
    // Fails both when --object and a positional id are given together and when neither is given.
    if (object.has_value() == !args.Positional().isEmpty())
        return Fail(QStringLiteral("report needs either one device id or --object ID"));

    // The visit: the day of --from (today without it) unless --to ends it.
    bool bad = false;
    // Both times are parsed before bad is tested, so a bad --from and a bad --to are each
    // reported.
    const auto from = ParseTime(args, QStringLiteral("from"), bad);
    const auto to = ParseTime(args, QStringLiteral("to"), bad);
    if (bad)
        return CLI_EXIT_FAILED;
    // With only --to, the span starts where the current day's span starts and ends at --to. With
    // only --from, it runs from that time to the end of its day.
    SVisitSpan span = VisitDay(from ? from->date() : QDate::currentDate());
    if (from)
        span.from = *from;
    if (to)
        span.to = *to;
    if (span.to < span.from)
        return Fail(QStringLiteral("--to lies before --from"));

    std::vector<int> devices;
    CPrgSQLiteDBDKS* db = nullptr;
    QString error;
    if (object) {
        const auto id = ParseWholeNumber(*object, 1, 0x7fffffff);
        if (!id)
            return Fail(QStringLiteral("not a valid object id: %1").arg(*object));
        db = env.OpenDb(false);
        if (!db)
            return CLI_EXIT_FAILED;
        // The object's devices come from ListObjectDevices, which fills the error text on failure.
        if (!ListObjectDevices(*db, static_cast<int>(*id), devices, error))
            return Fail(error);
    } else {
        const auto id = ParseSingleId(args, QStringLiteral("device id"));
        if (!id)
            return CLI_EXIT_FAILED;
        db = env.OpenDb(false);
        if (!db)
            return CLI_EXIT_FAILED;
        // The device id is not checked against the database here; BuildVisitReport handles it with
        // the shared error text.
        devices.push_back(*id);
    }
    SVisitReport report;
    // Build and write share one error string, and the write runs only after a successful build.
    if (!BuildVisitReport(*db, devices, span, report, error) || !WriteVisitReport(report, *out, error))
        return Fail(error);
    PrintOut(*out);
    // The second line is the HTML file's path, derived from the PDF path.
    PrintOut(VisitReportHtmlPath(*out));
    return CLI_EXIT_OK;
}

}  // namespace

std::vector<SCliCommand> ReportCommands()
{
    return {
        {QStringLiteral("report"), QStringLiteral("DEVICE|--object ID [--from TIME] [--to TIME] --out FILE.pdf"),
         QStringLiteral("write the visit report of a device or of every device of an object"),
         QStringLiteral("The report holds per device its site, network and identity, the settings and every\n"
                        "change written during the visit, and the stored archive of the 7 days up to the\n"
                        "visit's end as a chart and a table of min/mean/max. The same content is written\n"
                        "as FILE.html beside the PDF. TIME is \"YYYY-MM-DD HH:MM\"; the visit is the day of\n"
                        "--from (today without it) from its start, or from --from, to its end or to --to.\n"
                        "Prints both file names."),
         {QStringLiteral("object"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("out")}, {}, RunReport},
    };
}
