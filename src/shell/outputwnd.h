#pragma once

#include <QListWidget>
#include <QWidget>

class CGuiMessageSink;
class CJournalPane;
class CTrafficPane;
class QMenu;
class QTabWidget;

// One list of the message pane, with its context menu.
class COutputList : public QListWidget
{
    Q_OBJECT
public:
    COutputList(CGuiMessageSink& sink, QWidget* parent = nullptr);

    // The context menu: "&Копировать", "&Очистить", separator, "&Скрыть".
    QMenu* CreateContextMenu(QWidget* parent);

signals:
    void HideRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CGuiMessageSink& m_sink;
};

// The message pane "Выпуск": the operation log ("Журнал"), the traffic monitor ("Обмен"), then
// three tabs of fixed placeholder lines.
class COutputWnd : public QWidget
{
    Q_OBJECT
public:
    COutputWnd(CGuiMessageSink& sink, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    CJournalPane* Journal() const { return m_journal; }
    CTrafficPane* Traffic() const { return m_traffic; }
    // The placeholder lists, 0..2.
    COutputList* List(int index) const;
    // Menu texts of the lists' context menu, in order (separators left out).
    static QStringList ContextMenuTexts();

signals:
    void HideRequested();

private:
    QTabWidget* m_tabs = nullptr;
    CJournalPane* m_journal = nullptr;
    CTrafficPane* m_traffic = nullptr;
};
