/*
 * Opens and closes the window's single database and keeps the settings, the recent list and its
 * menu in step. OpenDatabase first closes every device window, asking first, and then the current
 * database, emitting DatabaseClosing before the close and DatabaseOpened after success.
 * OpenDatabaseAsUser adds remembering in the settings and the recent list, but only when the open
 * succeeded. The new, open and recent commands all end in OpenDatabaseAsUser.
 */
#include "shell/mainframe.h"

#include "shell/appsettings.h"
#include "shell/folderpickernewdb.h"
#include "shell/recentdatabases.h"
#include "storage/newdbfile.h"
#include "storage/prgsqlitedbdks.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

bool CMainFrame::IsDbOpen() const { return m_db && m_db->IsOpen(); }

void CMainFrame::CloseDatabase()
{
    if (!m_db)
        return;
    // DatabaseClosing is emitted while the database is still open, so listeners can empty
    // themselves against it.
    if (m_db->IsOpen()) {
        emit DatabaseClosing();
        m_db->GetDB().Close();
    }
    m_dbPath.clear();
    // The UI is refreshed only once actions exist, because UpdateCommandStates dereferences every
    // table action.
    if (m_actions.size()) {
        UpdateCommandStates();
        UpdateWindowTitle();
    }
}

bool CMainFrame::OpenDatabase(const QString& path)
{
    // If a window refuses to close, the current database stays open and the call returns false.
    if (!CloseAllDocuments())
        return false;
    CloseDatabase();
    // A failed open leaves no database open and an empty path, since the previous one was already
    // closed.
    if (!m_db->OpenDB(path)) {
        UpdateCommandStates();
        return false;
    }
    m_dbPath = path;
    emit DatabaseOpened();
    UpdateCommandStates();
    UpdateWindowTitle();
    return true;
}

bool CMainFrame::OpenDatabaseAsUser(const QString& path)
{
    if (!OpenDatabase(path))
        return false;
    AppSettings::Write(QStringLiteral("Options"), QStringLiteral("FNameDB"), path);
    RecentDatabases::Add(path);
    FillRecentMenu();
    return true;
}

void CMainFrame::OpenRecentDatabase(const QString& path)
{
    // A file gone since must not quietly become a new, empty database.
    if (!QFileInfo(path).isFile()) {
        // Removing the path from the recent list keeps a missing file from being offered again.
        m_sink.ShowError(QStringLiteral("Ошибка открытия базы данных:\n\"%1\"\nОшибка:\"Файл не найден\".")
                             .arg(QDir::toNativeSeparators(path)),
                         QStringLiteral("Ошибка"));
        RecentDatabases::Remove(path);
        FillRecentMenu();
        return;
    }
    OpenDatabaseAsUser(path);
}

void CMainFrame::FillRecentMenu()
{
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const QStringList paths = RecentDatabases::Read();
    for (int i = 0; i < paths.size(); ++i) {
        QAction* entry = m_recentMenu->addAction(RecentDatabases::MenuText(i, paths.at(i)));
        entry->setData(paths.at(i));
        entry->setStatusTip(QDir::toNativeSeparators(paths.at(i)));
        connect(entry, &QAction::triggered, this, [this, path = paths.at(i)] { OpenRecentDatabase(path); });
    }
    // Disabled when the list is empty. Each entry captures its own path, so reordering the list
    // later does not change what it opens.
    m_recentMenu->setEnabled(!paths.isEmpty());
}

void CMainFrame::OnDbCtrlNew()
{
    CFolderPickerDialogNewDB picker(m_dbFileName, m_sink, this);
    // Cancelling, or a picker with no folder chosen, leaves the current database alone.
    if (m_dialogs.Exec(picker) != QDialog::Accepted || picker.ChosenFolder().isEmpty())
        return;
    OpenDatabaseAsUser(GetNewDBPath(picker.ChosenFolder(), m_dbFileName));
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
    OpenDatabaseAsUser(dialog.selectedFiles().first());
}
