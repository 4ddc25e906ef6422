/*
 * Reads and writes per-user settings stored under the company key and the application name, with
 * keys of the form "section/name".
 */
#include "shell/appsettings.h"

#include "shell/appidentity.h"

#include <QFileInfo>
#include <QSettings>

namespace AppSettings {

QVariant Read(const QString& section, const QString& name, const QVariant& fallback)
{
    // A fresh QSettings object is opened on each call.
    QSettings settings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName));
    return settings.value(section + QLatin1Char('/') + name, fallback);
}

void Write(const QString& section, const QString& name, const QVariant& value)
{
    QSettings settings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName));
    settings.setValue(section + QLatin1Char('/') + name, value);
}

QString NormalizeFolder(const QString& value)
{
    QString folder = value.trimmed();
    // Removes only one separator and never the whole value: "C:\data\" becomes "C:\data", while
    // "/" stays "/".
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString ReadExistingFolder(const QString& name)
{
    const QString folder = NormalizeFolder(Read(QStringLiteral("Options"), name).toString());
    // A blank value, or a path that is not an existing directory, reads as empty.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

bool ReadAnswerEndsAtLength()
{
    // Any non-zero value means true; an absent value reads as 1.
    return Read(QStringLiteral("Options"), QStringLiteral("AnswerEndsAtLength"), 1).toInt() != 0;
}

} // namespace AppSettings
