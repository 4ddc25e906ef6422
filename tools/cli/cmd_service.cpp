/*
 * Implements three regulator service commands: clock sync, clock set and a valve move. Each
 * handler checks its options first, then loads the device's task through LoadDeviceTask, builds a
 * CServOp for one operation kind, configures it and passes it to RunOperation. A result of 1 leads
 * to printing the outcome read back from the op. ServiceCommands lists the three handlers with
 * their usage and help text.
 */
#include "commands.h"

#include "runop.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "operations/devicecommands.h"
#include "operations/servop.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

#include <cmath>

namespace {

int RunTimeSync(CCliEnv& env, const CCliArgs& args)
{
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    if (!LoadDeviceTask(env, args, task, db))
        return CLI_EXIT_FAILED;
    CServOp op(task, CServOp::OP_TIME_SYNC);
    const int code = RunOperation(env, op);
    // Any result other than 1 is handed to ExitCodeOf, so the clock fields of op are read only
    // after a run that returned 1.
    if (code != 1)
        return ExitCodeOf(code);
    // GetClockWritten tells whether the op wrote the clock; the difference in seconds is printed
    // either way.
    if (op.GetClockWritten())
        PrintOut(QStringLiteral("clock corrected by %1 s").arg(op.GetClockDiff()));
    else
        PrintOut(QStringLiteral("clock within 2 s (%1 s); nothing written").arg(op.GetClockDiff()));
    return CLI_EXIT_OK;
}

int RunTimeSet(CCliEnv& env, const CCliArgs& args)
{
    std::optional<int64_t> at;
    // The text is read in the computer's local time zone, since the format carries no zone. An
    // empty or wrongly shaped text gives an invalid time and is refused like an out-of-range year,
    // e.g. 1999-12-31 23:59:59.
    if (const auto text = args.Value(QStringLiteral("at"))) {
        const QDateTime t = QDateTime::fromString(text->trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid() || t.date().year() < 2000 || t.date().year() > 2255)
            return Fail(QStringLiteral("--at needs \"YYYY-MM-DD HH:MM:SS\" between the years 2000 and 2255"));
        at = t.toSecsSinceEpoch();
    }
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    if (!LoadDeviceTask(env, args, task, db))
        return CLI_EXIT_FAILED;
    CServOp op(task, CServOp::OP_TIME_SET);
    // Without --at, SetTimeToSet is not called. Either way the printed time is the one the op
    // reports in GetTimeWritten.
    if (at)
        op.SetTimeToSet(*at, true);
    const int code = RunOperation(env, op);
    if (code == 1)
        PrintOut(QStringLiteral("clock set to %1")
                     .arg(QDateTime::fromSecsSinceEpoch(op.GetTimeWritten()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return ExitCodeOf(code);
}

int RunValve(CCliEnv& env, const CCliArgs& args)
{
    const QString system = args.ValueOr(QStringLiteral("system"), QStringLiteral("A")).trimmed().toUpper();
    if (system != QLatin1String("A") && system != QLatin1String("B"))
        return Fail(QStringLiteral("--system must be A or B"));
    const auto percentText = args.Value(QStringLiteral("percent"));
    if (!percentText)
        return Fail(QStringLiteral("valve needs --percent P (-100..100; positive opens, negative closes)"));
    // Example: 12.5 times ten is 125, which equals its rounding and passes. 12.34 gives 123.4, off
    // by 0.4, and 0.05 is below 0.1, so both are refused. The 1e-9 margin lets a value such as
    // 0.3, whose tenfold is not exactly 3 in floating point, through.
    const auto percent = ParseRealNumber(*percentText, -100.0, 100.0);
    // The valve dialog takes 0.1 to 100 with one decimal, to open or to close.
    if (!percent || std::abs(*percent) < 0.1 || std::abs(*percent * 10 - std::round(*percent * 10)) > 1e-9)
        return Fail(QStringLiteral("--percent must be 0.1..100 or -0.1..-100 with at most one decimal"));
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    if (!LoadDeviceTask(env, args, task, db))
        return CLI_EXIT_FAILED;
    // Only model codes 1 to 6 pass here, and a single-loop model refuses system B. Both checks
    // need the loaded task, so they follow the option checks.
    if (task.type_dev < 1 || task.type_dev > 6)
        return Fail(QStringLiteral("%1 has no valve control").arg(GetDevTypeName(task.type_dev)));
    if (system == QLatin1String("B") && IsSingleLoopModel(task.type_dev))
        return Fail(QStringLiteral("%1 has system A only").arg(GetDevTypeName(task.type_dev)));
    CServOp op(task, CServOp::OP_MOVE_FLAP);
    op.SetFlapMove(*percent, system == QLatin1String("B"));
    const int code = RunOperation(env, op);
    if (code == 1)
        PrintOut(QStringLiteral("valve of system %1: %2 by %3 % of its full stroke sent")
                     .arg(system, *percent < 0 ? QStringLiteral("closing") : QStringLiteral("opening"))
                     .arg(std::abs(*percent)));
    return ExitCodeOf(code);
}

}  // namespace

std::vector<SCliCommand> ServiceCommands()
{
    return {
        {QStringLiteral("time sync"), QStringLiteral("DEVICE"), QStringLiteral("correct a regulator's clock within the hour"),
         QStringLiteral("Within ±2 s nothing is written. A difference of 3 s to 30 min is corrected only while both\n"
                        "clocks are in the same hour; larger ones are refused."),
         {}, {}, RunTimeSync},
        {QStringLiteral("time set"), QStringLiteral("DEVICE [--at \"YYYY-MM-DD HH:MM:SS\"]"),
         QStringLiteral("set a regulator's clock (the computer's time at the moment of writing, or --at)"),
         QStringLiteral("Prints the time that was written."),
         {QStringLiteral("at")}, {}, RunTimeSet},
        {QStringLiteral("valve"), QStringLiteral("DEVICE [--system A|B] --percent P"),
         QStringLiteral("move a system's valve by P % of its full stroke (negative closes)"),
         QStringLiteral("--percent 100 opens fully, -100 closes fully. --system is A unless given; models with\n"
                        "one system have system A only. Prints the command that was sent."),
         {QStringLiteral("system"), QStringLiteral("percent")}, {}, RunValve},
    };
}
