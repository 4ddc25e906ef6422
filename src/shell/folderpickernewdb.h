#pragma once

#include <QFileDialog>

class CGuiMessageSink;

// The folder picker of "Создать новую базу данных": refuses a folder that already holds a
// non-empty file of the database's name, tells why and stays open.
class CFolderPickerDialogNewDB : public QFileDialog
{
    Q_OBJECT
public:
    CFolderPickerDialogNewDB(const QString& dbFileName, CGuiMessageSink& sink, QWidget* parent = nullptr);

    QString ChosenFolder() const { return m_folder; }
    // The check of the confirmed folder; true when it is accepted.
    bool CheckFolder(const QString& folder);

    void accept() override;

private:
    QString m_dbFileName;
    CGuiMessageSink& m_sink;
    QString m_folder;
};
