#pragma once

#include <QString>

#include <vector>

// When a command of the main window may run.
enum class CommandRule {
    Always,
    Never,               // no command is bound to the id; shown disabled
    DbOpenActiveDoc,     // a database is open and an MDI child holds a document
    DbOpenCanWrite,      // ... and the tab view's CanWriteParam
    DbOpenCanExport,     // ... and the tab view's CanExport
    DbOpenActiveNotValveless, // ... and the document's model has a valve to drive (not model 7)
    DbOpenHasDevices,    // a database is open and the tree holds at least one device
    ActiveDoc,           // an MDI child holds a document
    DbOpenNetSelected,   // a database is open and the tree's selection is a network or one of its devices
};

// What the enabling rules look at; gathered by the main window whenever one of them changes.
struct CommandState
{
    bool dbOpen = false;
    bool activeDoc = false;
    int activeModel = 0;
    bool canWriteParam = false;
    bool canExport = false;
    int deviceCount = 0;
    int selectedNet = 0;  // id of the network selected in the tree (or of the selected device's)
};

struct CommandEntry
{
    int id = 0;
    QString caption;   // ribbon and menu text
    QString prompt;    // status text, then "\n" and the tooltip title
    CommandRule rule = CommandRule::Always;
    bool checkable = false;
};

// Every command of the main window with its texts and enabling rule.
const std::vector<CommandEntry>& MainCommandTable();
const CommandEntry* FindCommandSpec(int id);

// The rule alone; a command that needs a handler is enabled only while one is bound as well.
bool IsCommandEnabled(CommandRule rule, const CommandState& state);

// A caption or tooltip as shown where no mnemonic is drawn: single "&" removed, "&&" kept as one.
QString WithoutMnemonic(const QString& text);
