/*
 * Lets the user pick one device, from a list of id and text pairs, to receive another device's
 * settings. OK stays disabled until a row is current. GetTarget maps the current row back to its
 * id.
 */
#include "dialogs/dlgcopytarget.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgCopyTarget::CDlgCopyTarget(const QString& source, std::vector<Candidate> candidates, QWidget* parent)
    : QDialog(parent), m_candidates(std::move(candidates))
{
    setWindowTitle(QStringLiteral("Копировать настройки в..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Настройки прибора \"%1\" записать в прибор:").arg(source), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("targets"));
    // Row i shows candidate i's text, so a row number is also an index into m_candidates.
    for (const Candidate& c : m_candidates)
        m_list->addItem(c.second);
    m_list->setMinimumWidth(420);
    layout->addWidget(m_list, 1);
    // With no candidates the list stays empty and a note explains why, so OK can never be enabled.
    if (m_candidates.empty())
        layout->addWidget(new QLabel(QStringLiteral("В базе данных нет других приборов этой модели."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("OK"));
    // OK is disabled until currentRowChanged reports a row of 0 or more.
    m_ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    // A double-click accepts at once; the clicked item is the current one by then.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int CDlgCopyTarget::GetTarget() const
{
    const int row = m_list->currentRow();
    // No selection (-1) or an out-of-range row gives 0. For example, row 1 of [(5, "A"), (9, "B")]
    // gives 9.
    return row >= 0 && static_cast<size_t>(row) < m_candidates.size() ? m_candidates[static_cast<size_t>(row)].first : 0;
}

void CDlgCopyTarget::SelectRow(int row)
{
    // Setting a valid row emits currentRowChanged, which enables OK just as a click would.
    m_list->setCurrentRow(row);
}
