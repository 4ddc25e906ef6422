#include "commands.h"

#include "runop.h"

#include "operations/checkstatdevop.h"
#include "operations/statusreport.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

namespace {

int RunStatus(CCliEnv& env, const CCliArgs& args)
{
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("\"status\" takes no arguments"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CArrayEx<_PARAM_IO_OBJ> objects;
    if (!db->LoadObjTasks(objects))
        return Fail(QStringLiteral("the devices could not be read from the database"));
    CCheckStatDevOp op(objects);
    const int code = RunOperation(env, op);
    if (code != 1)
        return ExitCodeOf(code);
    QString report = JoinLogLines(BuildStatusReportLines(objects, op.GetNetResults(), op.GetDevResults()));
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    PrintOut(QStringLiteral("Отчёт о состоянии приборов"));
    PrintOut(QString());
    PrintOut(report);
    return CLI_EXIT_OK;
}

}  // namespace

std::vector<SCliCommand> StatusCommands()
{
    return {
        {QStringLiteral("status"), QString(), QStringLiteral("check every device of the database and print the report"),
         QStringLiteral("One connection per network; each device is asked for its identity and its state word."),
         {}, {}, RunStatus},
    };
}

