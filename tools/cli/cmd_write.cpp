/*
 * Implements "write params". A JSON settings file is loaded, rejected on duplicate keys or a bad
 * shape, and matched to the device's task by model and, unless --copy is given, by device id and
 * serial number. Groups that differ from a baseline are marked, range-checked, printed, confirmed
 * and written with CRdWrParamOp. Without --copy the baseline is the file's own read set; with
 * --copy the target's groups are read from the device first. The set read back and the set before
 * are stored in the settings history, and a refused store turns the exit into a failure through
 * StoredExit.
 */
#include "commands.h"

#include "jsonkeys.h"
#include "paramjson.h"
#include "paramprint.h"
#include "runop.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "operations/devicecommands.h"
#include "operations/paramcheck.h"
#include "operations/paramdiff.h"
#include "operations/paramhistory.h"
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "storage/prgsqlitedbdks.h"

#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <unistd.h>

namespace {

// The settings document of a file; on failure the reason is on stderr.
bool LoadParamFile(const QString& path, SParamFile& file)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return false;
    }
    const QByteArray text = f.readAll();
    QJsonParseError parseError;
    // QJsonParseError reports only the first syntax error, and its offset counts bytes into text.
    const QJsonDocument json = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Fail(QStringLiteral("%1 is not valid JSON: %2 at offset %3").arg(path, parseError.errorString()).arg(parseError.offset));
        return false;
    }
    if (!json.isObject()) {
        Fail(QStringLiteral("%1 holds no JSON object (as \"read params DEVICE --json\" prints it)").arg(path));
        return false;
    }
    QString place;
    // The duplicate check runs on the raw text only after parsing succeeded, because
    // FindDuplicateJsonKey expects well-formed JSON and the parsed object has already kept just
    // one of the two values.
    if (FindDuplicateJsonKey(text, place)) {
        Fail(QStringLiteral("%1: %2: the key stands twice in its object").arg(path, place));
        return false;
    }
    QString error;
    // ParamSetFromJson fills file.read from each group's hex and file.edited from that hex with
    // its fields applied.
    if (!ParamSetFromJson(json.object(), file, error)) {
        Fail(QStringLiteral("%1: %2").arg(path, error));
        return false;
    }
    return true;
}

// A file read from another device would put that device's settings into this one and make
// the database misstate it; such a copy needs --copy.
bool IsFileOfDevice(const QString& path, const SParamFile& file, int idDev, const CParamTaskIO& task)
{
    // The hint is built once and appended to each refusal below.
    const QString copyHint = QStringLiteral("; to copy its settings to device %1 use --copy").arg(idDev);
    // ParamSetFromJson only stores ids from 1 up, so 0 means the file named no device.
    if (file.device == 0) {
        Fail(QStringLiteral("%1 does not say which device it was read from%2").arg(path, copyHint));
        return false;
    }
    if (file.device != idDev) {
        Fail(QStringLiteral("%1 was read from device %2, not from device %3%4").arg(path).arg(file.device).arg(idDev).arg(copyHint));
        return false;
    }
    // An empty serial number in the file is not compared; only a present one must match the
    // task's.
    if (!file.serNum.isEmpty() && file.serNum != task.ser_num) {
        Fail(QStringLiteral("%1 was read from the regulator № %2, device %3 is № %4%5")
                 .arg(path, file.serNum)
                 .arg(idDev)
                 .arg(task.ser_num, copyHint));
        return false;
    }
    return true;
}

// Every field of the groups to write within the ranges and lists of its page, as the file
// gives it; otherwise one line per bad field on stderr.
bool CheckWriteSet(const QString& path, const SParamGroupSet& toWrite, const SParamGroupSet& edited,
                   const SParamGroupSet& lastRead)
{
    // Faults of all marked groups are gathered first, so every bad field is listed before the
    // single refusal.
    std::vector<SParamFieldFault> faults;
    for (EParamGroup g : GetParamGroupsOfModel(toWrite.type_dev)) {
        // Unmarked groups are not sent, so their values are not checked.
        if (!toWrite.marks[g])
            continue;
        // Each check gets the edited block and the block it is compared with for the same group.
        const auto found = CheckParamGroupFields(toWrite.type_dev, g, edited.groups[g], lastRead.groups[g]);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    if (faults.empty())
        return true;
    for (const QString& line : DescribeParamFaults(faults))
        PrintErr(line);
    Fail(QStringLiteral("%1: %2 value(s) outside what the parameter pages allow; nothing was written")
             .arg(path)
             .arg(faults.size()));
    return false;
}

// The changes were printed; --yes, or a "y" typed on the terminal, lets them go out. Without a
// terminal nobody could have seen them, so nothing is sent unless --yes says so.
int AskToWrite(const CCliArgs& args, int idDev)
{
    // --yes skips the prompt entirely, with or without a terminal.
    if (args.Has(QStringLiteral("yes")))
        return CLI_EXIT_OK;
    // When stdin is a pipe or file, no one could answer, so the tool refuses rather than taking a
    // line of that input as the answer.
    if (::isatty(STDIN_FILENO) == 0)
        return Fail(QStringLiteral("nothing written: without a terminal \"write params\" needs --yes"));
    QTextStream err(stderr);
    err << QStringLiteral("write these changes into device %1? [y/N] ").arg(idDev);
    err.flush();
    // The answer is trimmed and lower-cased, so " Y " counts. Only y, yes, д and да accept;
    // anything else, an empty line included, cancels.
    const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
    if (answer == QStringLiteral("y") || answer == QStringLiteral("yes") || answer == QStringLiteral("д") || answer == QStringLiteral("да"))
        return CLI_EXIT_OK;
    PrintErr(QStringLiteral("nothing written"));
    // A declined prompt has its own exit code, separate from failure.
    return CLI_EXIT_CANCELLED;
}

int RunWriteParams(CCliEnv& env, const CCliArgs& args)
{
    const auto from = args.Value(QStringLiteral("from"));
    if (!from)
        return Fail(QStringLiteral("\"write params\" needs --from FILE (as \"read params DEVICE --json\" prints it)"));
    SParamFile file;
    if (!LoadParamFile(*from, file))
        return CLI_EXIT_FAILED;
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    // LoadDeviceTask also opens the database and leaves db pointing at it for the stores below.
    const auto idDev = LoadDeviceTask(env, args, task, db);
    if (!idDev)
        return CLI_EXIT_FAILED;
    // The model codes must match before anything else, since a model's groups and their layouts
    // are chosen by model code.
    if (file.read.type_dev != task.type_dev)
        return Fail(QStringLiteral("%1 holds settings of %2, device %3 is %4")
                        .arg(*from, GetDevTypeName(file.read.type_dev))
                        .arg(*idDev)
                        .arg(GetDevTypeName(task.type_dev)));
    // --copy skips the device and serial checks only; the model check above still holds.
    const bool copy = args.Has(QStringLiteral("copy"));
    if (!copy && !IsFileOfDevice(*from, file, *idDev, task))
        return CLI_EXIT_FAILED;

    // A copy compares with what the target holds now; a file of the device itself with what
    // was read into it.
    SParamGroupSet current = file.read;
    // Stays 0 without --copy; the file's own readTime serves as the before time then.
    int64_t targetReadTime = 0;
    if (copy) {
        CRdWrParamOp reader(task);
        const int code = RunOperation(env, reader);
        // RunOperation gives 1 on success; any other code becomes the exit code through
        // ExitCodeOf.
        if (code != 1)
            return ExitCodeOf(code);
        current = reader.GetGroups();
        // The target's own read time becomes the before time in the history.
        targetReadTime = reader.GetReadTime();
    }
    // The set to write comes from comparing the edited groups with current; its marks say which
    // groups go out.
    const SParamGroupSet toWrite = BuildParamWriteSet(file.edited, current);
    // Nothing differs. Without --copy there is nothing new to store; with --copy the fresh read of
    // the target is still stored, so the database holds what the device has.
    if (!toWrite.AnyMarked()) {
        if (!copy) {
            PrintErr(QStringLiteral("no group changed; nothing written"));
            return CLI_EXIT_OK;
        }
        PrintErr(QStringLiteral("device %1 already holds these settings; nothing written").arg(*idDev));
        return StoredExit(StoreParamRead(*db, *idDev, current, targetReadTime));
    }
    // The range check runs before anything is printed or asked, so a bad file neither shows
    // changes nor prompts.
    if (!CheckWriteSet(*from, toWrite, file.edited, current))
        return CLI_EXIT_FAILED;
    // The changes go out through PrintOut, while prompts and notes use PrintErr.
    for (const QString& line : DescribeParamChanges(current, toWrite, true))
        PrintOut(line);
    if (const int asked = AskToWrite(args, *idDev); asked != CLI_EXIT_OK)
        return asked;
    CRdWrParamOp op(task, toWrite);
    const int code = RunOperation(env, op);
    if (code != 1)
        return ExitCodeOf(code);
    // MergeWrittenGroups combines current with the groups the operation read back; this is the
    // after set for the history.
    const SParamGroupSet after = MergeWrittenGroups(current, op.GetGroups());
    // The before time matches the before set: the target's fresh read with --copy, otherwise the
    // file's read_time, or 0 if the file had none.
    const int64_t beforeTime = copy ? targetReadTime : file.readTime;
    // The && skips the history record when storing the new set fails. Either failure gives a
    // failed exit only after the success line is printed.
    const bool stored = StoreParamSet(*db, *idDev, after, op.GetReadTime())
        && StoreParamWrite(*db, *idDev, current, beforeTime, after, op.GetReadTime());
    // Written group keys are listed in the order GetParamGroupsOfModel gives them.
    QStringList written;
    for (EParamGroup g : GetParamGroupsOfModel(task.type_dev))
        if (toWrite.marks[g])
            written << GetParamGroupKey(g);
    PrintOut(QStringLiteral("written and read back: %1").arg(written.join(QStringLiteral(", "))));
    return StoredExit(stored);
}

}  // namespace

// --from is the one value option and --copy and --yes are flags. withoutDatabase keeps its default
// false, so a database is needed.
std::vector<SCliCommand> WriteCommands()
{
    return {
        {QStringLiteral("write params"), QStringLiteral("DEVICE --from FILE [--copy] [--yes]"),
         QStringLiteral("write the changed settings groups of FILE and read them back"),
         QStringLiteral(
             "FILE is what \"read params DEVICE --json\" printed, with values edited. Every group of the\n"
             "model must be there. A group goes out built from its fields: bytes that are no setting\n"
             "are sent as 0 or as the device holds them, so changing them is refused. Every field\n"
             "of a group to write must be within the range or list of its parameter page; otherwise\n"
             "each bad field is listed and nothing is written. The changes are printed before the\n"
             "write (\"page / label: device value → new value\"); on a terminal the tool asks before\n"
             "sending them, without one --yes is needed. The set read before the write and the set\n"
             "read back after it are kept in the settings history.\n"
             "A file read from another device is refused. --copy writes it to DEVICE all the same\n"
             "(settings of a twin regulator of the same model): DEVICE's own groups are read first,\n"
             "the file's fields are compared with them, only the groups that differ are written and\n"
             "read back, and DEVICE's own settings are stored."),
         {QStringLiteral("from")}, {QStringLiteral("copy"), QStringLiteral("yes")}, RunWriteParams},
    };
}
