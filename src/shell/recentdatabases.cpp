/*
 * Keeps the recent-database list in the application settings as a string list. Read cleans what is
 * stored by dropping empty entries and repeats and capping the list at kMaxCount. Add and Remove
 * go through Read, change the list and write it back. MenuText formats one entry for a menu.
 */
#include "shell/recentdatabases.h"

#include "shell/appsettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Options");
const QString kName = QStringLiteral("RecentDB");

QString Canonical(const QString& path)
{
    // The result is absolute with . and .. removed. Symbolic links are not resolved, so two links
    // to one file stay separate entries.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void Write(const QStringList& paths)
{
    AppSettings::Write(kSection, kName, paths);
}

} // namespace

namespace RecentDatabases {

QStringList Read()
{
    QStringList paths;
    for (const QString& path : AppSettings::Read(kSection, kName).toStringList())
        if (!path.isEmpty() && !paths.contains(path) && paths.size() < kMaxCount)
            paths << path;
    return paths;
}

void Add(const QString& path)
{
    const QString full = Canonical(path);
    QStringList paths = Read();
    paths.removeAll(full);
    // Example: with [a, b, c, d] stored, adding b gives [b, a, c, d]; adding e then gives [e, b,
    // a, c], and d is dropped.
    paths.prepend(full);
    Write(paths.mid(0, kMaxCount));
}

void Remove(const QString& path)
{
    QStringList paths = Read();
    paths.removeAll(Canonical(path));
    // Both the canonical and the given form are removed, so an entry stored in either form is
    // deleted.
    paths.removeAll(path);
    Write(paths);
}

QString MenuText(int index, const QString& path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    // Ampersands are doubled so the menu shows them literally; only the leading &N acts as a
    // mnemonic.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QString folder = QDir::toNativeSeparators(info.absolutePath());
    folder.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Example: index 0 and "/db/a&b.sqlite" give "&1 a&&b.sqlite  (/db)".
    return QStringLiteral("&%1 %2  (%3)").arg(index + 1).arg(name, folder);
}

} // namespace RecentDatabases
