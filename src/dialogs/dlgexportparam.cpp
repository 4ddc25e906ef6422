/*
 * Builds the export parameters window over a CExportParamModel, which owns the report list, the
 * template folder, the file name and the settings. Edits go into the model before any call that
 * may derive a new file name: a report change, a folder change, or Write. The Write button's state
 * is recomputed after each such change. Accept turns the model's answer into m_request and closes
 * only when the model returned a request.
 */
#include "dialogs/dlgexportparam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

CDlgExportParam::CDlgExportParam(QSettings& settings, int type_dev, bool archivePresent, const QString& templateDir,
                                 const QString& proposedFileName, QWidget* parent)
    : QDialog(parent), m_model(settings, type_dev, templateDir, proposedFileName)
{
    setWindowTitle(QStringLiteral("Экспорт считанных данных"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* data = new QGroupBox(QStringLiteral("Данные для экспорта"), this);
    auto* dataLayout = new QHBoxLayout(data);
    m_current = new QCheckBox(QStringLiteral("Текущие данные"), data);
    // The current-data box is shown but cannot be changed here.
    m_current->setEnabled(false);
    m_archive = new QCheckBox(QStringLiteral("Часовой архив"), data);
    // The archive box is both enabled and checked exactly when an archive exists. With no archive
    // it stays unchecked, and Write stays disabled.
    m_archive->setEnabled(archivePresent);
    m_archive->setChecked(archivePresent);
    dataLayout->addWidget(m_current);
    dataLayout->addWidget(m_archive);
    dataLayout->addStretch(1);
    layout->addWidget(data);

    auto* report = new QGroupBox(QStringLiteral("Вид отчёта"), this);
    auto* reportLayout = new QHBoxLayout(report);
    m_reports = new QComboBox(report);
    m_reports->setMinimumContentsLength(32);
    m_folderButton = new QToolButton(report);
    m_folderButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_folderButton->setToolTip(QStringLiteral("Выбор папки хранения шаблонов отчётов"));
    reportLayout->addWidget(m_reports, 1);
    reportLayout->addWidget(m_folderButton);
    layout->addWidget(report);

    auto* file = new QGroupBox(QStringLiteral("Имя файла"), this);
    auto* fileLayout = new QHBoxLayout(file);
    m_fileName = new QLineEdit(file);
    m_fileName->setMinimumWidth(360);
    m_fileButton = new QToolButton(file);
    m_fileButton->setText(QStringLiteral("..."));
    fileLayout->addWidget(m_fileName, 1);
    fileLayout->addWidget(m_fileButton);
    layout->addWidget(file);

    m_openAfter = new QCheckBox(QStringLiteral("Показать файл после записи"), this);
    // The initial state of the open-after box comes from the model.
    m_openAfter->setChecked(m_model.OpenAfterSave());
    layout->addWidget(m_openAfter);

    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(QStringLiteral("Запись"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_write->setDefault(true);
    layout->addWidget(buttons);

    // The first fill happens before any signal is connected, so it cannot run the report-change
    // handler.
    FillReports();
    connect(m_reports, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The typed name goes to the model first, so the name it derives for the new report starts
        // from the user's edit rather than its last stored value.
        m_model.SetFileName(m_fileName->text());
        m_model.SelectReport(index);
        m_fileName->setText(m_model.FileName());
        UpdateWriteButton();
    });
    connect(m_fileName, &QLineEdit::textChanged, this, &CDlgExportParam::UpdateWriteButton);
    connect(m_archive, &QCheckBox::toggled, this, &CDlgExportParam::UpdateWriteButton);
    connect(m_folderButton, &QToolButton::clicked, this, &CDlgExportParam::OnBrowseFolder);
    connect(m_fileButton, &QToolButton::clicked, this, &CDlgExportParam::OnBrowseFile);
    // Accepted goes to this class's accept, which may keep the window open. Rejected uses the
    // plain QDialog::reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgExportParam::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateWriteButton();
}

void CDlgExportParam::FillReports()
{
    // The blocker stops clear, addItem and setCurrentIndex from firing the report-change handler,
    // which would write the old field text into the model mid-rebuild.
    const QSignalBlocker block(m_reports);
    m_reports->clear();
    for (const _EXPORT_TEMPLATE_EXCEL& rec : m_model.Reports())
        m_reports->addItem(rec.name_report);
    m_reports->setCurrentIndex(m_model.SelectedReport());
    // With no templates in the folder, the list is disabled. Whether Write can be enabled then
    // depends on what SelectedReport returns.
    m_reports->setEnabled(m_reports->count() > 0);
    m_fileName->setText(m_model.FileName());
}

void CDlgExportParam::UpdateWriteButton()
{
    // All three must hold. For example, with a report selected and the archive checked, a name of
    // only spaces still disables Write because it is trimmed.
    m_write->setEnabled(m_model.SelectedReport() >= 0 && m_archive->isChecked()
                        && !m_fileName->text().trimmed().isEmpty());
}

void CDlgExportParam::ChooseTemplateDir(const QString& dir)
{
    // Saving the typed name before the folder change keeps the user's edit through the refill,
    // since FillReports reloads the field from the model.
    m_model.SetFileName(m_fileName->text());
    m_model.SetTemplateDir(dir);
    FillReports();
    UpdateWriteButton();
}

void CDlgExportParam::OnBrowseFolder()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Выбор папки хранения шаблонов отчётов"),
                                                          m_model.TemplateDir());
    // An empty string from the directory dialog leaves the folder unchanged.
    if (!dir.isEmpty())
        ChooseTemplateDir(dir);
}

void CDlgExportParam::OnBrowseFile()
{
    // The overwrite prompt is suppressed in the save dialog; the chosen path is shown with native
    // separators.
    const QString path = QFileDialog::getSaveFileName(this, QString(), m_fileName->text(),
                                                      QStringLiteral("Файл Microsoft Excel (*.xlsx)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(path));
}

void CDlgExportParam::accept()
{
    // The guard keeps a direct call from accepting while the Write conditions fail.
    if (!m_write->isEnabled())
        return;
    m_model.SetFileName(m_fileName->text().trimmed());
    m_model.SetOpenAfterSave(m_openAfter->isChecked());
    // The window closes only when the model returns a request; otherwise it stays open with the
    // request empty.
    m_request = m_model.Accept();
    if (m_request)
        QDialog::accept();
}
