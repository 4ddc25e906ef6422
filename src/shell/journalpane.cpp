/*
 * Shows journal entries as a list and copies each one to the journal file. The constructor
 * subscribes to Journal, and every entry reaches Add on the pane's thread. The destructor
 * unsubscribes, so no call reaches a deleted pane. A context menu copies the selected lines or
 * clears the list.
 */
#include "shell/journalpane.h"

#include "operations/journal.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

CJournalPane::CJournalPane(QWidget* parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entries come on the thread that ends operations, which is this one; a call from any other
    // thread is queued to it.
    m_subscription = Journal::Subscribe([this](const SJournalEntry& entry) {
        // AutoConnection calls Add directly on the pane's thread and queues it from any other;
        // entry is captured by copy so it outlives the caller's.
        QMetaObject::invokeMethod(this, [this, entry] { Add(entry); }, Qt::AutoConnection);
    });
}

CJournalPane::~CJournalPane()
{
    Journal::Unsubscribe(m_subscription);
}

void CJournalPane::Add(const SJournalEntry& entry)
{
    const QString line = JournalLine(entry);
    auto* item = new QListWidgetItem(line, this);
    // Failed entries are shown in red.
    if (!entry.ok)
        item->setForeground(QColor(0xD0, 0x40, 0x40));  // readable on the light and the dark look
    scrollToBottom();
    // The file gets the entry after the list, its result is not checked here, and the signal
    // carries the same line.
    m_file.Append(entry);
    emit EntryAdded(line);
}

QMenu* CJournalPane::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Копировать"));
    QAction* clear = menu->addAction(QStringLiteral("Очистить"));
    copy->setEnabled(!selectedItems().isEmpty());
    connect(copy, &QAction::triggered, this, [this] {
        QStringList lines;
        // Lines are copied in list order, not in the order they were selected.
        for (int i = 0; i < count(); ++i)
            if (item(i)->isSelected())
                lines << item(i)->text();
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    // Clear empties only the list; the files on disk keep their entries.
    connect(clear, &QAction::triggered, this, &QListWidget::clear);
    return menu;
}

void CJournalPane::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    menu->exec(event->globalPos());
    // The menu is created for each event and deleted after exec returns.
    delete menu;
}
