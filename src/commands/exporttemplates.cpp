/*
 * Finds a folder of report templates, recognised by a "list.txt" inside it. ShippedTemplatesFolder
 * tries fixed paths relative to the program's own folder, and ExportTemplatesFolder prefers the
 * configured folder, falling back to the shipped one.
 */
#include "commands/exporttemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool HasTemplateList(const QString& folder)
{
    // An empty folder is refused first, since QDir("") would resolve to the current working
    // directory.
    return !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("list.txt")));
}

}  // namespace

QString ShippedTemplatesFolder()
{
    const QString bin = QCoreApplication::applicationDirPath();
    // Installed (<prefix>/bin → <prefix>/share), beside the program, or the build tree's own
    // folder (<build>/src → <build>/templates).
    const QStringList candidates{bin + QStringLiteral("/../share/dks-rzk/templates"), bin + QStringLiteral("/templates"),
                                 bin + QStringLiteral("/../templates")};
    for (const QString& c : candidates)
        if (HasTemplateList(c))
            return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    return {};
}

QString ExportTemplatesFolder(const QString& configured)
{
    if (HasTemplateList(configured))
        return configured;
    const QString shipped = ShippedTemplatesFolder();
    // When neither folder holds a list, the configured folder comes back unchanged, even if it is
    // empty.
    return shipped.isEmpty() ? configured : shipped;
}
