#pragma once

#include "cliargs.h"
#include "clienv.h"

#include <set>
#include <vector>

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
};

// The commands of each group.
std::vector<SCliCommand> DbCommands();
std::vector<SCliCommand> TreeCommands();
std::vector<SCliCommand> ReadCommands();
std::vector<SCliCommand> ServiceCommands();
std::vector<SCliCommand> StatusCommands();
std::vector<SCliCommand> ExportCommands();

// A device as the object tree names it ("RZK-04M-03 005 № 000123"); also its document's
// name, which the export uses for the sheet and the file.
QString TreeDeviceText(int type_dev, unsigned num_net, const QString& ser_num);

// Runs the tool on its arguments (without the program name); the exit code.
int RunCli(const QStringList& arguments);
