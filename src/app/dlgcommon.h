#pragma once

#include <QString>

#include <optional>

class QDialog;
class QDialogButtonBox;

// A number typed into a dialog's edit: the trimmed text must be a whole decimal number (a sign
// allowed) with nothing after it, must not overflow and must lie within min to max.
std::optional<qlonglong> ParseNumberText(const QString& text, qlonglong min, qlonglong max);
// The text as an unsigned decimal number for storing; 0 when it is not one.
qulonglong NumberTextValue(const QString& text);

// The "OK" and "Отмена" buttons of a property dialog, wired to accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
