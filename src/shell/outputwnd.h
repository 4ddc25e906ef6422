#pragma once

#include <QListWidget>
#include <QWidget>

class CGuiMessageSink;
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

// The message pane "Выпуск": three tabs of fixed placeholder lines.
class COutputWnd : public QWidget
{
    Q_OBJECT
public:
    COutputWnd(CGuiMessageSink& sink, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    COutputList* List(int index) const;
    // Menu texts of the lists' context menu, in order (separators left out).
    static QStringList ContextMenuTexts();

signals:
    void HideRequested();

private:
    QTabWidget* m_tabs = nullptr;
};
