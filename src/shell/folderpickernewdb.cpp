/*
 * Folder picker that checks the chosen folder with IsNewDBFolderAccepted before it closes. accept
 * runs CheckFolder, which on refusal shows the error through the sink and keeps the dialog open.
 * Otherwise it stores the folder for ChosenFolder.
 */
#include "shell/folderpickernewdb.h"

#include "storage/newdbfile.h"
#include "widgets/guimessagesink.h"

CFolderPickerDialogNewDB::CFolderPickerDialogNewDB(const QString& dbFileName, CGuiMessageSink& sink, QWidget* parent)
    : QFileDialog(parent), m_dbFileName(dbFileName), m_sink(sink)
{
    setWindowTitle(QStringLiteral("Выбор папки для создания базы данных"));
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    // Our own dialog, so that a refused folder keeps it open.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
}

bool CFolderPickerDialogNewDB::CheckFolder(const QString& folder)
{
    QString error;
    if (!IsNewDBFolderAccepted(folder, m_dbFileName, &error)) {
        m_sink.ShowError(error, QStringLiteral("Ошибка"));
        return false;
    }
    // m_folder changes only on acceptance, so a refused choice leaves the earlier one.
    m_folder = folder;
    return true;
}

void CFolderPickerDialogNewDB::accept()
{
    const QStringList files = selectedFiles();
    // Returning without the base accept keeps the dialog open.
    if (files.isEmpty() || !CheckFolder(files.first()))
        return;
    QFileDialog::accept();
}
