/*
 * Builds the write confirmation dialog from the list of changes and can read that list back
 * through Lines.
 */
#include "dialogs/dlgconfirmwrite.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CDlgConfirmWrite::CDlgConfirmWrite(const QString& device, const QStringList& changes, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Запись параметров"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    // The heading shows the device name and the number of changes.
    auto* heading = new QLabel(QStringLiteral("В прибор \"%1\" будут записаны изменения (%2):").arg(device).arg(changes.size()), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("changes"));
    m_list->addItems(changes);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setAlternatingRowColors(true);
    // The list is as wide as its widest line plus frames and 24 pixels of room, clamped to between
    // 420 and 900 pixels.
    const int wanted = m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24;
    m_list->setMinimumWidth(std::min(std::max(wanted, 420), 900));
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // "Отмена" is the default button, so pressing Enter rejects the dialog rather than writing.
    m_cancel->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QStringList CDlgConfirmWrite::Lines() const
{
    QStringList lines;
    // Returns the item texts in list order, which is the order of the changes given.
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines;
}
