/*
 * Builds the message pane: a widget with tabs along the bottom holding the journal and traffic
 * panes, then three COutputList tabs of fixed placeholder lines. Each list's context menu has copy
 * and clear entries that only post an info message through the shared sink, and a hide entry that
 * is relayed through COutputWnd::HideRequested. List(i) maps a list index to its tab position.
 */
#include "shell/outputwnd.h"

#include "shell/journalpane.h"
#include "shell/trafficpane.h"
#include "widgets/guimessagesink.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

COutputList::COutputList(CGuiMessageSink& sink, QWidget* parent) : QListWidget(parent), m_sink(sink)
{
    setFrameShape(QFrame::NoFrame);
}

QStringList COutputWnd::ContextMenuTexts()
{
    // CreateContextMenu reads these texts by index 0 to 2, so the order here decides which text
    // each entry gets.
    return {QStringLiteral("&Копировать"), QStringLiteral("&Очистить"), QStringLiteral("&Скрыть")};
}

QMenu* COutputList::CreateContextMenu(QWidget* parent)
{
    const QStringList texts = COutputWnd::ContextMenuTexts();
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(texts.at(0));
    QAction* clear = menu->addAction(texts.at(1));
    menu->addSeparator();
    QAction* hide = menu->addAction(texts.at(2));
    // Copy and clear only show an info message naming the action; the list's content is unchanged.
    connect(copy, &QAction::triggered, this,
            [this] { m_sink.ShowInfo(QStringLiteral("Копировать выходные данные"), QString()); });
    connect(clear, &QAction::triggered, this,
            [this] { m_sink.ShowInfo(QStringLiteral("Очистить выходные данные"), QString()); });
    // Hide leaves through the list's signal, which COutputWnd relays as its own.
    connect(hide, &QAction::triggered, this, &COutputList::HideRequested);
    return menu;
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    // A fresh menu is built for each right-click and deleted once exec returns.
    QMenu* menu = CreateContextMenu(this);
    menu->exec(event->globalPos());
    delete menu;
}

COutputWnd::COutputWnd(CGuiMessageSink& sink, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    // Journal and traffic take tabs 0 and 1; the placeholder lists follow at 2 to 4, and List
    // depends on that layout.
    m_journal = new CJournalPane(m_tabs);
    m_tabs->addTab(m_journal, QStringLiteral("Журнал"));
    m_traffic = new CTrafficPane(m_tabs);
    m_tabs->addTab(m_traffic, QStringLiteral("Обмен"));
    const struct
    {
        const char* tab;
        const char* firstLine;
    } kTabs[] = {
        {"Сборка", "Здесь отображается вывод сборки."},
        {"Отладка", "Здесь отображается вывод отладки."},
        {"Найти", "Здесь отображается вывод поиска."},
    };
    for (const auto& tab : kTabs) {
        auto* list = new COutputList(sink, m_tabs);
        // Each list starts with its tab's own first line, followed by two lines shared by all
        // three.
        list->addItem(QString::fromUtf8(tab.firstLine));
        list->addItem(QStringLiteral("Вывод отображается в виде строк представления списка,"));
        list->addItem(QStringLiteral("однако можно изменить способ отображения..."));
        connect(list, &COutputList::HideRequested, this, &COutputWnd::HideRequested);
        m_tabs->addTab(list, QString::fromUtf8(tab.tab));
    }
}

COutputList* COutputWnd::List(int index) const
{
    constexpr int PLACEHOLDER_FIRST_TAB = 2;
    // Example: List(0) is tab 2. List(3) asks for tab 5, which does not exist, so the result is
    // null.
    return qobject_cast<COutputList*>(m_tabs->widget(PLACEHOLDER_FIRST_TAB + index));
}
