/*
 * Derives a new database's file name from the program file and its path in a folder, and refuses a
 * folder that already holds a non-empty file of that name.
 */
#include "storage/newdbfile.h"

#include <QDir>
#include <QFileInfo>

QString GetNewDBFileName(const QString& executablePath)
{
    return QFileInfo(executablePath).completeBaseName() + QStringLiteral(".sqlite");
}

QString GetNewDBPath(const QString& folder, const QString& fileName)
{
    return QDir(folder).filePath(fileName);
}

bool IsNewDBFolderAccepted(const QString& folder, const QString& fileName, QString* errorText)
{
    const QFileInfo file(GetNewDBPath(folder, fileName));
    // A missing name, a directory of that name, or an empty file is accepted.
    if (!file.isFile() || file.size() == 0)
        return true;
    if (errorText)
        *errorText = QStringLiteral("В выбранной папке уже присутствует файл с именем \"%1\".\n"
                                    "Выберите другую папку или удалите файл.")
                         .arg(fileName);
    return false;
}
