#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and writing for the export, with the reasons of a failure in the
// program's own words instead of the system's English texts.
namespace ExportFile {

// Reason of a failed file operation for a system error number ("файл или папка не найдены").
QString SystemErrorText(int err);

// Reads a regular file whole. Anything else (a folder, a FIFO, a device) is refused
// without waiting for it, as is a file larger than maxSize. False with the reason
// (a text for the user) and the system error number (0 when the refusal is ours).
bool ReadRegularFile(const QString& path, qint64 maxSize, QByteArray* out, QString* reason, int* err = nullptr);

// Writes the data under the path through a temporary file in the same folder that
// replaces the name only when everything is written, so a failure never leaves a partial
// file. False with the reason.
bool WriteFileReplacing(const QString& path, const QByteArray& data, QString* reason);

// Removes a regular file; false with the reason when it exists and cannot be removed.
// Anything that is not a regular file is left alone and counts as success.
bool RemoveRegularFile(const QString& path, QString* reason);

// True when both paths name the same existing file (links followed).
bool IsSameFile(const QString& a, const QString& b);

} // namespace ExportFile
