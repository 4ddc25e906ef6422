#pragma once

#include "storage/messagesink.h"

#include <QString>

#include <memory>

class CPrgSQLiteDBDKS;

// Messages of the core on stderr: the text, then a blank line's worth of nothing; the
// caption only where it carries meaning ("Сообщение" for notices is left out).
class CStderrSink : public IMessageSink
{
public:
    void ShowError(const QString& text, const QString& caption) override;
    void ShowInfo(const QString& text, const QString& caption) override;
};

// Exit codes of the tool.
enum ECliExit : int
{
    CLI_EXIT_OK = 0,
    CLI_EXIT_FAILED = 1,
    CLI_EXIT_CANCELLED = 2,
    CLI_EXIT_FAULTS = 3,  // "status": the check ran and found a faulty or silent device
};

// What every command works with: the database file, the message sink and whether stderr is
// a terminal (progress is shown only then).
class CCliEnv
{
public:
    CCliEnv();
    ~CCliEnv();

    QString dbPath;
    CStderrSink sink;
    bool progressOnTerminal = false;

    // Opens the database; `create` allows a new file. On failure the reason is on stderr.
    CPrgSQLiteDBDKS* OpenDb(bool create);

private:
    std::unique_ptr<CPrgSQLiteDBDKS> m_db;
};

// A line on stderr / stdout (UTF-8, or the terminal's code set).
void PrintErr(const QString& text);
void PrintOut(const QString& text);
// "dks-rzk-cli: <text>" on stderr; returns CLI_EXIT_FAILED for `return Fail(...)`.
int Fail(const QString& text);
