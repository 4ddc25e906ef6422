/*
 * Builds the visit report dialog: a caption, two date-time fields with minute precision, a PDF
 * path with a browse button, and Create and Cancel. The constructor fills the fields through
 * SetSpan and SetPath before it connects their change signals to UpdateOk, then calls UpdateOk
 * once itself, so the Create button is right from the start and follows every later edit.
 */
#include "dialogs/dlgvisitreport.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateTimeEdit* MakeTimeEdit(QWidget* parent)
{
    auto* edit = new QDateTimeEdit(parent);
    // Digits only, so the dates read the same under any locale.
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    // The calendar pop-up lets a day be picked with the mouse instead of typed.
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

CDlgVisitReport::CDlgVisitReport(const QString& subject, const SVisitSpan& span, const QString& path, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Отчёт о посещении"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(subject, this));
    auto* form = new QFormLayout;
    m_from = MakeTimeEdit(this);
    m_to = MakeTimeEdit(this);
    form->addRow(QStringLiteral("Начало посещения:"), m_from);
    form->addRow(QStringLiteral("Конец посещения:"), m_to);
    auto* fileRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Обзор..."), this);
    connect(browse, &QPushButton::clicked, this, &CDlgVisitReport::OnBrowse);
    fileRow->addWidget(m_path);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Файл PDF:"), fileRow);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Рядом с ним сохраняется тот же отчёт в формате HTML."), this));
    auto* buttons = new QDialogButtonBox(this);
    // m_ok is kept so UpdateOk can turn it on and off; its accept role makes the box emit
    // accepted.
    m_ok = buttons->addButton(QStringLiteral("Создать"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetSpan(span);
    SetPath(path);
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &CDlgVisitReport::UpdateOk);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &CDlgVisitReport::UpdateOk);
    connect(m_path, &QLineEdit::textChanged, this, &CDlgVisitReport::UpdateOk);
    UpdateOk();
}

// An end shown as 17:30 comes back as 17:30:59; the start comes back unchanged.
SVisitSpan CDlgVisitReport::GetSpan() const
{
    // The end minute is taken whole.
    return {m_from->dateTime(), m_to->dateTime().addSecs(59)};
}

QString CDlgVisitReport::GetPath() const
{
    // Surrounding spaces are dropped, so a path typed with a trailing space still counts as a PDF
    // in UpdateOk.
    return m_path->text().trimmed();
}

void CDlgVisitReport::SetSpan(const SVisitSpan& span)
{
    m_from->setDateTime(span.from);
    m_to->setDateTime(span.to);
}

void CDlgVisitReport::SetPath(const QString& path)
{
    m_path->setText(path);
}

void CDlgVisitReport::UpdateOk()
{
    // A visit that ends before it starts, or a file that is not a PDF, cannot be made.
    m_ok->setEnabled(m_to->dateTime() >= m_from->dateTime()
                     && GetPath().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive));
}

void CDlgVisitReport::OnBrowse()
{
    // The current path is offered as the starting file name.
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), GetPath(), QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog returns an empty string and the path stays as it was; a name chosen
    // without the .pdf ending gets it appended, and the new text reaches UpdateOk through
    // textChanged.
    if (!path.isEmpty())
        SetPath(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"));
}
