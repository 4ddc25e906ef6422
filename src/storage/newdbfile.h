#pragma once

#include <QString>

// The file name of a new database: the program file's name without its extension, followed
// by ".sqlite" (abc.exe gives abc.sqlite).
QString GetNewDBFileName(const QString& executablePath);

// Whether a new database may be created in the folder: refused while a regular, non-empty file
// of that name is there (an empty one is taken over). On refusal errorText receives the message
// for the folder picker.
bool IsNewDBFolderAccepted(const QString& folder, const QString& fileName, QString* errorText);

// The full path of the new database in the folder.
QString GetNewDBPath(const QString& folder, const QString& fileName);
