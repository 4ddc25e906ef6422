/*
 * The entry point of the command-line tool. RunCli takes the global options (--db, --no-early-end,
 * --trace, --trace-file, --verbose) out of the arguments wherever they stand. It then looks up the
 * command named by the leading remaining words among those gathered by AllCommands, and hands the
 * rest of the words to CCliArgs::Parse with that command's option sets. The trace and journal
 * listeners live in a CCliTrace on RunCli's stack, so they listen only while the command's run
 * function executes.
 */
#include "commands.h"
#include "clitrace.h"

#include "link/linkoptions.h"

#include <unistd.h>

namespace {

// The order of the groups sets the order of the usage listing. It also decides which command
// FindCommand keeps when two match with the same number of words.
std::vector<SCliCommand> AllCommands()
{
    std::vector<SCliCommand> all;
    for (auto group : {DbCommands, TreeCommands, ReadCommands, WriteCommands, ServiceCommands, StatusCommands, ExportCommands, UpdateCommands, ScanCommands, ReportCommands}) {
        auto cmds = group();
        all.insert(all.end(), cmds.begin(), cmds.end());
    }
    return all;
}

// The usage text: on stdout when asked for (--help), on stderr when the command line was wrong.
void PrintUsage(const std::vector<SCliCommand>& all, void (*print)(const QString&))
{
    // The second arg has a field width of -18, which left-aligns the command words in an
    // 18-character column before the summary.
    print(QStringLiteral(
        "Usage: dks-rzk-cli --db FILE COMMAND [ARGS...]\n"
        "\n"
        "Command-line front end of DKS_RZK: keeps sites, device networks and regulators in a\n"
        "database, reads and writes the regulators, corrects their clocks, moves valves and\n"
        "checks the state of every device.\n"
        "\n"
        "Commands:"));
    for (const SCliCommand& c : all)
        print(QStringLiteral("  %1 %2").arg(c.words, -18).arg(c.summary));
    print(QStringLiteral(
        "\n"
        "\"dks-rzk-cli COMMAND --help\" tells more about a command.\n"
        "--no-early-end (before or after the command) ends every device answer only when the\n"
        "line falls silent, for a converter or device that needs that timing.\n"
        "--trace prints every frame exchanged with a device, decoded, on stderr; --trace-file FILE\n"
        "writes them to FILE instead. --verbose prints the log line of each operation on stderr.\n"
        "Exit codes: 0 success, 1 failure or a wrong command line (the reason on stderr),\n"
        "2 cancelled (Ctrl+C), 3 \"status\" found a device that did not answer or reported a fault\n"
        "(\"ping\": a device did not answer; \"read all\": a device was not read completely)."));
}

void PrintCommandHelp(const SCliCommand& c)
{
    const QString db = c.withoutDatabase ? QString() : QStringLiteral("--db FILE ");
    // The multi-argument arg fills %1 to %4 in one pass, so a '%' inside the help texts is not
    // substituted again. Commands marked withoutDatabase drop "--db FILE ".
    PrintOut(QStringLiteral("Usage: dks-rzk-cli %1%2 %3\n\n%4").arg(db, c.words, c.synopsis, c.summary));
    if (!c.help.isEmpty())
        PrintOut(QStringLiteral("\n") + c.help);
}

// The command named by the longest run of leading words.
const SCliCommand* FindCommand(const std::vector<SCliCommand>& all, const QStringList& words, qsizetype& used)
{
    // Words must match exactly and in case. For "read all 5" with the commands "read" and "read
    // all", the result is "read all" with used = 2. The strict '>' keeps the first of equally long
    // matches.
    const SCliCommand* best = nullptr;
    used = 0;
    for (const SCliCommand& c : all) {
        const QStringList cw = c.words.split(u' ');
        if (cw.size() <= words.size() && words.mid(0, cw.size()) == cw && cw.size() > used) {
            best = &c;
            used = cw.size();
        }
    }
    return best;
}

bool IsHelp(const QString& w)
{
    return w == QLatin1String("--help") || w == QLatin1String("-h");
}

}  // namespace

int RunCli(const QStringList& arguments)
{
    CCliEnv env;
    // Progress is drawn only when stderr is a terminal, so redirected output carries none.
    env.progressOnTerminal = ::isatty(STDERR_FILENO) != 0;
    QStringList words;
    bool trace = false;
    bool verbose = false;
    QString traceFile;
    // Global options are taken out even after the command words, so "--db" may follow the command.
    // Every other word is kept in order for command lookup and parsing.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--db")) {
            if (i + 1 >= arguments.size())
                return Fail(QStringLiteral("option --db needs a value"));
            env.dbPath = arguments[++i];
        } else if (a.startsWith(QLatin1String("--db="))) {
            // mid(5) drops "--db=". Later, mid(13) drops "--trace-file=".
            env.dbPath = a.mid(5);
        } else if (a == QLatin1String("--no-early-end")) {
            // Takes effect at once, before the command is known.
            LinkOptions::SetAnswerEndsAtLength(false);
        } else if (a == QLatin1String("--trace")) {
            trace = true;
        } else if (a == QLatin1String("--trace-file")) {
            if (i + 1 >= arguments.size())
                return Fail(QStringLiteral("option --trace-file needs a value"));
            traceFile = arguments[++i];
        } else if (a.startsWith(QLatin1String("--trace-file="))) {
            traceFile = a.mid(13);
        } else if (a == QLatin1String("--verbose")) {
            verbose = true;
        } else {
            words << a;
        }
    }
    const std::vector<SCliCommand> all = AllCommands();
    // An empty command line is an error, so the usage goes to stderr with the failure code.
    if (words.isEmpty()) {
        PrintUsage(all, PrintErr);
        return CLI_EXIT_FAILED;
    }
    // Help is recognised here only as the first word. After a command, it is handled below.
    if (IsHelp(words.front())) {
        PrintUsage(all, PrintOut);
        return CLI_EXIT_OK;
    }
    qsizetype used = 0;
    const SCliCommand* cmd = FindCommand(all, words, used);
    if (!cmd) {
        // A group word alone ("network") lists its commands.
        bool any = false;
        for (const SCliCommand& c : all) {
            // Every command whose first word matches is listed. For example, "network" alone lists
            // each "network …" command with its synopsis.
            if (c.words.split(u' ').front() == words.front()) {
                if (!any)
                    PrintErr(QStringLiteral("dks-rzk-cli: \"%1\" needs one of:").arg(words.join(u' ')));
                PrintErr(QStringLiteral("  %1 %2").arg(c.words, c.synopsis));
                any = true;
            }
        }
        if (!any)
            Fail(QStringLiteral("unknown command \"%1\"; see --help").arg(words.front()));
        return CLI_EXIT_FAILED;
    }
    const QStringList rest = words.mid(used);
    // A help word anywhere after the command words wins over parsing, even where it would be an
    // option's value.
    for (const QString& w : rest) {
        if (IsHelp(w)) {
            PrintCommandHelp(*cmd);
            return CLI_EXIT_OK;
        }
    }
    CCliArgs args;
    QString error;
    if (!args.Parse(rest, cmd->valueOptions, cmd->flagOptions, error))
        return Fail(error + QStringLiteral("; see \"%1 --help\"").arg(cmd->words));
    CCliTrace listeners;
    // A trace file alone also turns tracing on. When the file cannot be opened, StartTrace has
    // already printed the reason.
    if ((trace || !traceFile.isEmpty()) && !listeners.StartTrace(traceFile))
        return CLI_EXIT_FAILED;
    if (verbose)
        listeners.StartJournal();
    // The command's own return value is the exit code.
    return cmd->run(env, args);
}
