/*
 * Output helpers and database opening shared by every command. Lines are converted to the locale's
 * encoding; stderr is flushed after each line, while stdout stays buffered. OpenDb opens the store
 * once and keeps it, handing it the stderr sink for its messages.
 */
#include "clienv.h"

#include "storage/prgsqlitedbdks.h"

#include <QFileInfo>

#include <cstdio>

void PrintErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    // Each error line appears at once, in step with any progress drawn on stderr.
    std::fflush(stderr);
}

void PrintOut(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

int Fail(const QString& text)
{
    PrintErr(QStringLiteral("dks-rzk-cli: ") + text);
    return CLI_EXIT_FAILED;
}

void CStderrSink::ShowError(const QString& text, const QString& caption)
{
    // With a caption the line reads "caption: text". An empty caption leaves the text alone.
    PrintErr(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
}

void CStderrSink::ShowInfo(const QString& text, const QString& /*caption*/)
{
    PrintErr(text);
}

CCliEnv::CCliEnv() = default;
CCliEnv::~CCliEnv() = default;

CPrgSQLiteDBDKS* CCliEnv::OpenDb(bool create)
{
    // After the first success the same store is returned, whatever `create` says. A failure is not
    // kept, so a later call tries again.
    if (m_db)
        return m_db.get();
    if (dbPath.isEmpty()) {
        Fail(QStringLiteral("no database given (--db FILE)"));
        return nullptr;
    }
    // Without `create`, a path that does not exist is refused, so a typing mistake in the path
    // does not make a new database.
    if (!create && !QFileInfo::exists(dbPath)) {
        Fail(QStringLiteral("database file not found: %1 (create it with \"db init\")").arg(dbPath));
        return nullptr;
    }
    // Messages the store sends to its sink end up on stderr.
    auto db = std::make_unique<CPrgSQLiteDBDKS>(&sink);
    if (!db->OpenDB(dbPath))
        return nullptr;
    m_db = std::move(db);
    return m_db.get();
}
