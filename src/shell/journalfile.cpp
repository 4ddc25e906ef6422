/*
 * Writes journal entries into daily text files in one folder. The file is picked by the entry's
 * own date, not today's. Each Append opens the file, appends one line and closes it.
 */
#include "shell/journalfile.h"

#include "operations/journal.h"
#include "shell/appidentity.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString CJournalFile::DefaultFolder()
{
    // The application data location of this program, also when another program (a test) runs it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Built from GenericDataLocation plus the company and program names, so the path does not
    // depend on the running executable's name.
    return QDir(data).filePath(QStringLiteral("%1/%2/log").arg(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName)));
}

CJournalFile::CJournalFile(QString folder) : m_folder(std::move(folder)) {}

QString CJournalFile::PathFor(const QDate& day) const
{
    return QDir(m_folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
}

bool CJournalFile::Append(const SJournalEntry& entry) const
{
    // The folder is created on each append if it is missing; when that fails, nothing is written.
    if (!QDir().mkpath(m_folder))
        return false;
    QFile file(PathFor(entry.time.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = (JournalLine(entry) + QLatin1Char('\n')).toUtf8();
    // True only when the whole line was written.
    return file.write(line) == line.size();
}
