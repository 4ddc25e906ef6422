#pragma once

#include <QString>
#include <QVariant>

// The program's per-user settings (company "Xelbro-Tan", application "DKS_RZK"), by section
// and value name as the program has always kept them.
namespace AppSettings {

QVariant Read(const QString& section, const QString& name, const QVariant& fallback = {});
void Write(const QString& section, const QString& name, const QVariant& value);

// A folder value as given: blanks trimmed and one trailing separator removed.
QString NormalizeFolder(const QString& value);
// The folder of Options/<name> when it names an existing folder; empty otherwise.
QString ReadExistingFolder(const QString& name);
// Options/AnswerEndsAtLength (1 or 0, 1 when absent): whether a device's answer ends as soon
// as it is complete, or only when the line falls silent.
bool ReadAnswerEndsAtLength();

} // namespace AppSettings
