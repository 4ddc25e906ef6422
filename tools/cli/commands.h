#pragma once

#include "cliargs.h"
#include "clienv.h"

#include <optional>
#include <set>
#include <vector>

class CParamTaskIO;
class CPrgSQLiteDBDKS;

// One command of the tool: its words ("network add"), the arguments it takes, a one-line
// summary and more help, and its options.
struct SCliCommand
{
    QString words;
    QString synopsis;
    QString summary;
    QString help;
    std::set<QString> valueOptions;
    std::set<QString> flagOptions;
    int (*run)(CCliEnv& env, const CCliArgs& args);
    // The command works without the database (its usage names no --db).
    bool withoutDatabase = false;
};

// The commands of each group.
std::vector<SCliCommand> DbCommands();
std::vector<SCliCommand> TreeCommands();
std::vector<SCliCommand> ReadCommands();
std::vector<SCliCommand> WriteCommands();
std::vector<SCliCommand> ServiceCommands();
std::vector<SCliCommand> StatusCommands();
std::vector<SCliCommand> ExportCommands();
std::vector<SCliCommand> UpdateCommands();
std::vector<SCliCommand> ScanCommands();
// "read all", listed with the other reads.
SCliCommand ReadAllCommand();
std::vector<SCliCommand> ReportCommands();

// The one positional argument as a record id ("device id", "network id" ...); on failure
// the reason is on stderr.
std::optional<int> ParseSingleId(const CCliArgs& args, const QString& what);
// The device id argument and the device's task built from the database, which stays open.
std::optional<int> LoadDeviceTask(CCliEnv& env, const CCliArgs& args, CParamTaskIO& task, CPrgSQLiteDBDKS*& db);

// The exit code after a reading was shown: what was read is shown either way, but a store the
// database refused (another program holding it, a full disk) fails the command, because
// scripted rounds rely on the database.
int StoredExit(bool stored);

// A device as the object tree names it ("RZK-04M-03 005 № 000123"); also its document's
// name, which the export uses for the sheet and the file.
QString TreeDeviceText(int type_dev, unsigned num_net, const QString& ser_num);

// Runs the tool on its arguments (without the program name); the exit code.
int RunCli(const QStringList& arguments);
