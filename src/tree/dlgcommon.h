#pragma once

#include <QString>

#include <initializer_list>
#include <optional>

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QWidget;

// A number typed into a dialog's edit: the trimmed text must be a whole decimal number (a sign
// allowed) with nothing after it, must not overflow and must lie within min to max.
std::optional<qlonglong> ParseNumberText(const QString& text, qlonglong min, qlonglong max);
// The text as an unsigned decimal number for storing; 0 when it is not one.
qulonglong NumberTextValue(const QString& text);

// The "OK" and "Отмена" buttons of a property dialog, wired to accept and reject.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

// Labelled rows of a property dialog: each label (its field's buddy) in column 0, the field in
// column 1, from the given row on. Answers the row after the last.
struct SLabeledField
{
    QString label;
    QWidget* field;
};
int AddLabeledRows(QGridLayout* grid, int row, std::initializer_list<SLabeledField> rows);
