/*
 * Provides the "db init" command. It opens the database with `create` allowed, which creates a new
 * file or opens an existing one, and leaves the messages of opening, creating and upgrading to the
 * store. Success is confirmed on stderr, so stdout stays empty.
 */
#include "commands.h"

namespace {

int RunDbInit(CCliEnv& env, const CCliArgs& args)
{
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("\"db init\" takes no arguments"));
    if (!env.OpenDb(true))
        return CLI_EXIT_FAILED;
    PrintErr(QStringLiteral("database ready: %1").arg(env.dbPath));
    return CLI_EXIT_OK;
}

}  // namespace

std::vector<SCliCommand> DbCommands()
{
    // Both option sets are empty, so CCliArgs::Parse rejects any "--" option given to this
    // command.
    return {
        {QStringLiteral("db init"), QString(), QStringLiteral("create the database file, or open, check and upgrade it"),
         QStringLiteral("Messages of opening, creating and upgrading go to stderr."), {}, {}, RunDbInit},
    };
}
