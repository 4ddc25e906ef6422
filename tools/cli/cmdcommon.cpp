/*
 * Shared helpers for commands that take one record id: parsing the id, opening the database and
 * building a device's task, and turning a refused database store into a failed exit.
 */
#include "commands.h"

#include "device/paramtaskio.h"
#include "operations/devicecommands.h"
#include "storage/prgsqlitedbdks.h"

std::optional<int> ParseSingleId(const CCliArgs& args, const QString& what)
{
    if (args.Positional().size() != 1) {
        Fail(QStringLiteral("expected one %1").arg(what));
        return std::nullopt;
    }
    // Ids run from 1 to the largest 32-bit signed int, so the cast below cannot overflow; 0 and
    // negatives are refused.
    const auto id = ParseWholeNumber(args.Positional().front(), 1, 0x7fffffff);
    if (!id) {
        Fail(QStringLiteral("not a valid %1: %2").arg(what, args.Positional().front()));
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

std::optional<int> LoadDeviceTask(CCliEnv& env, const CCliArgs& args, CParamTaskIO& task, CPrgSQLiteDBDKS*& db)
{
    const auto id = ParseSingleId(args, QStringLiteral("device id"));
    if (!id)
        return std::nullopt;
    // A null db returns without a message from this function.
    db = env.OpenDb(false);
    if (!db)
        return std::nullopt;
    // A failed BuildTask covers both an unknown id and a device whose network is missing.
    if (!BuildTask(*db, *id, task)) {
        Fail(QStringLiteral("no device id %1 (or its network is missing)").arg(*id));
        return std::nullopt;
    }
    return id;
}

int StoredExit(bool stored)
{
    if (stored)
        return CLI_EXIT_OK;
    // The reading was already shown; only the exit code reports the failed store.
    return Fail(QStringLiteral("the data were read but the database refused to store them; "
                               "another program may be using it"));
}
