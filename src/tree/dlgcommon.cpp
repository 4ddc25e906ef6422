/*
 * Shared helpers for the property dialogs: decimal parsing of edit text with or without a range
 * check, an OK/Cancel box wired to the dialog, and a grid filler pairing labels with fields.
 */
#include "tree/dlgcommon.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

std::optional<qlonglong> ParseNumberText(const QString& text, qlonglong min, qlonglong max)
{
    bool ok = false;
    // Empty text, trailing characters or overflow leave ok false; e.g. " 12 " gives 12, "12a" is
    // rejected.
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

qulonglong NumberTextValue(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 10);
    // Here 0 cannot be told apart from text that is not a number.
    return ok ? value : 0;
}

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

int AddLabeledRows(QGridLayout* grid, int row, std::initializer_list<SLabeledField> rows)
{
    for (const SLabeledField& entry : rows) {
        auto* text = new QLabel(entry.label, grid->parentWidget());
        text->setBuddy(entry.field);
        grid->addWidget(text, row, 0);
        // The row advances after each field; with no entries the given row comes back unchanged.
        grid->addWidget(entry.field, row++, 1);
    }
    return row;
}
