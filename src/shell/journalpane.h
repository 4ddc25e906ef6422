#pragma once

#include <QListWidget>

#include "shell/journalfile.h"

struct SJournalEntry;
class QMenu;

// The "Журнал" tab of the message pane: the line of every operation that ended since the
// program started, newest last; each is also appended to the day's log file.
class CJournalPane : public QListWidget
{
    Q_OBJECT
public:
    explicit CJournalPane(QWidget* parent = nullptr);
    ~CJournalPane() override;

    // Where the day's files go (tests give a folder of their own).
    void SetFile(const CJournalFile& file) { m_file = file; }
    // The context menu: copy, clear.
    QMenu* CreateContextMenu(QWidget* parent);

signals:
    // The line of an entry that has just been added, for the status bar.
    void EntryAdded(const QString& line);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Add(const SJournalEntry& entry);

    CJournalFile m_file;
    int m_subscription = 0;
};
