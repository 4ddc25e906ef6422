#include "shell/mainframe.h"

#include "shell/appsettings.h"
#include "shell/folderpickernewdb.h"
#include "storage/newdbfile.h"
#include "storage/prgsqlitedbdks.h"

#include <QFileDialog>

bool CMainFrame::IsDbOpen() const { return m_db && m_db->IsOpen(); }

void CMainFrame::CloseDatabase()
{
    if (!m_db)
        return;
    if (m_db->IsOpen()) {
        emit DatabaseClosing();
        m_db->GetDB().Close();
    }
    m_dbPath.clear();
    if (m_actions.size())
        UpdateCommandStates();
}

bool CMainFrame::OpenDatabase(const QString& path)
{
    if (!CloseAllDocuments())
        return false;
    CloseDatabase();
    if (!m_db->OpenDB(path)) {
        UpdateCommandStates();
        return false;
    }
    m_dbPath = path;
    emit DatabaseOpened();
    UpdateCommandStates();
    return true;
}

void CMainFrame::OnDbCtrlNew()
{
    CFolderPickerDialogNewDB picker(m_dbFileName, m_sink, this);
    if (m_dialogs.Exec(picker) != QDialog::Accepted || picker.ChosenFolder().isEmpty())
        return;
    const QString path = GetNewDBPath(picker.ChosenFolder(), m_dbFileName);
    if (OpenDatabase(path))
        AppSettings::Write(QStringLiteral("Options"), QStringLiteral("FNameDB"), path);
}

void CMainFrame::OnDbCtrlOpen()
{
    QFileDialog dialog(this, QStringLiteral("Открыть базу данных"));
    dialog.setObjectName(QStringLiteral("openDatabaseDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    dialog.setNameFilter(QStringLiteral("Файлы базы данных (*.sqlite)"));
    if (m_dialogs.Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (OpenDatabase(path))
        AppSettings::Write(QStringLiteral("Options"), QStringLiteral("FNameDB"), path);
}
