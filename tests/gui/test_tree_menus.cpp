// The tree pane's mouse and keyboard: right click selects and offers the menu of the level,
// the context-menu key always offers the pane's menu, a double click opens a device.
#include "tree_pane_fixture.h"

#include "commands/commandids.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

using namespace tree_test;

namespace {

// One object holding one TCP network with one device is stored and loaded before every test, and
// any open popup is closed after it, so a menu left by one test is never the shown menu of the
// next.
class TreeMenusTest : public CTreePaneTest
{
protected:
    // The rows are stored before LoadTree so that the pane reads them in one pass. A fatal
    // ASSERT_GT here stops the test body from running if the device was refused. AddDev's third
    // argument is the model code that the open handler later receives (3), and its fourth shows as
    // the three-digit address "007" in the title.
    void SetUp() override
    {
        CTreePaneTest::SetUp();
        m_obj = m_store.AddObj(QStringLiteral("Котельная"), QString());
        m_net = m_store.AddNet(m_obj, TcpNet(QStringLiteral("Сеть 1")));
        m_dev = m_store.AddDev(m_net, QStringLiteral("123456"), 3, 7);
        ASSERT_GT(m_dev, 0);
        m_pane->LoadTree();
    }
    // The menu is closed first, so a test that fails with its popup still open leaves nothing
    // behind for the next one.
    void TearDown() override
    {
        CloseMenu();
        CTreePaneTest::TearDown();
    }

    // visualItemRect is in viewport coordinates, which is what RightClick and DoubleClick expect,
    // since both send their events to the viewport.
    QPoint CentreOf(int level, int id)
    {
        return Tree().visualItemRect(Tree().FindTreeItem(level, id)).center();
    }
    // What the platform sends for a right click at a point of the tree's viewport.
    void RightClick(const QPoint& at)
    {
        // Item views take mouse events on their viewport, not on the tree widget. Press, release
        // and the context-menu event are sent in that order, so the item is selected by the press
        // before the menu is asked for.
        QWidget* viewport = Tree().viewport();
        const QPoint global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        // After the release no button is held any more, so the buttons state is NoButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
        // The Mouse reason is what separates this from MenuKey: only a mouse request gets the menu
        // of the clicked level.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, global);
        QCoreApplication::sendEvent(viewport, &menu);
    }
    void MenuKey()
    {
        // A keyboard request goes to the tree widget itself, at a fixed point (5, 5) that does not
        // depend on which item is selected.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), Tree().mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&Tree(), &menu);
    }
    void DoubleClick(const QPoint& at)
    {
        QWidget* viewport = Tree().viewport();
        const QPoint global = viewport->mapToGlobal(at);
        // Press, release, double click, release is the order Qt delivers for a double click. The
        // button is held for the press and the double click and not for either release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }
    // "Title: id id - id" of the menu on show; "-" is a separator.
    static QString Describe(QMenu* menu)
    {
        // A null menu gives readable text, so a missing popup fails the comparison instead of
        // dereferencing null.
        if (!menu)
            return QStringLiteral("<no menu>");
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->data().toString());
        return menu->title() + QStringLiteral(": ") + items.join(QLatin1Char(' '));
    }
    // activePopupWidget is the topmost open popup; the cast yields null when there is none or when
    // it is not a QMenu.
    static QMenu* ShownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static void CloseMenu()
    {
        if (QMenu* menu = ShownMenu())
            menu->close();
        // Processing events lets the close be handled before the next case clicks again.
        QCoreApplication::processEvents();
    }

    int m_obj = 0;
    int m_net = 0;
    int m_dev = 0;
};

} // namespace

TEST_F(TreeMenusTest, ARightClickSelectsTheItemAndShowsTheMenuOfItsLevel)
{
    // Each case gives a level (0 object, 1 network, 2 device) and the expected title and action
    // data of its menu.
    const struct { const char* what; int level; int id; const char* menu; } cases[] = {
        {"object", 0, 0, "Объект: 32790 32791 - 32792 - 32793 - 33103"},
        {"network", 1, 0, "Сеть приборов: 32798 32790 - 32803 - 32804"},
        {"device", 2, 0, "Устройство: 32815 32798 - 32808 - 32809 - 33101 33103"},
    };
    // Indexed by each case's level, so ids[c.level] is the stored id of the item at that level.
    const int ids[] = {m_obj, m_net, m_dev};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the selection first proves that the right click itself selects the item.
        Tree().setCurrentItem(nullptr);
        RightClick(CentreOf(c.level, ids[c.level]));
        EXPECT_EQ(Tree().currentItem(), Tree().FindTreeItem(c.level, ids[c.level]));
        EXPECT_EQ(Describe(ShownMenu()), QString::fromUtf8(c.menu));
        CloseMenu();
    }
    // Below the last item: the pane's own menu, and the selection stays.
    RightClick(QPoint(10, Tree().viewport()->height() - 5));
    EXPECT_EQ(Describe(ShownMenu()), QStringLiteral("Панель объектов: 32791"));
    EXPECT_EQ(Tree().currentItem(), Tree().FindTreeItem(2, m_dev));
    CloseMenu();
}

TEST_F(TreeMenusTest, TheMenuKeyAlwaysShowsThePanesMenu)
{
    // The key is tried with an object and then with a device selected; both times the pane's own
    // menu is expected.
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        Select(level, level == 0 ? m_obj : m_dev);
        MenuKey();
        EXPECT_EQ(Describe(ShownMenu()), QStringLiteral("Панель объектов: 32791"));
        CloseMenu();
    }
}

TEST_F(TreeMenusTest, AMenuCommandActsOnTheItemTheRightClickSelected)
{
    // The device is selected first, so the delete must follow the object the right click selected,
    // not the earlier selection.
    Select(2, m_dev);
    RightClick(CentreOf(0, m_obj));
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    QAction* remove = m_pane->Action(ID_OBJ_DELETE_OBJ);
    ASSERT_TRUE(menu->actions().contains(remove));
    // Yes is the answer the confirmation box gets, so the delete goes ahead.
    m_answer = QMessageBox::Yes;
    remove->trigger();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("Удаление объекта учёта приведёт к удалению всех принадлежащих ему "
                                              "данных!\nПодтверждаете удаление?"));
    // Deleting the object takes the whole branch with it: no tree items, no object rows and no
    // devices left.
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl;"), 0);
    EXPECT_EQ(m_pane->GetDevCount(), 0);
}

TEST_F(TreeMenusTest, ADoubleClickOpensADeviceAndOnlyFoldsOtherItems)
{
    struct Opened { int id; int model; QString title; };
    std::vector<Opened> opened;
    m_pane->SetOpenDeviceHandler([&](int id, uint8_t model, const QString& title) {
        opened.push_back({id, model, title});
    });
    DoubleClick(CentreOf(2, m_dev));
    // The test waits for the handler rather than checking at once, so the handler may be called
    // after DoubleClick returns.
    ASSERT_TRUE(WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].id, m_dev);
    EXPECT_EQ(opened[0].model, 3);
    // The title joins the model's name, the address 7 written as "007", and the serial number.
    EXPECT_EQ(opened[0].title, QStringLiteral("RZK-04M-32 007 № 123456"));

    QTreeWidgetItem* net = Tree().FindTreeItem(1, m_net);
    // LoadTree leaves every branch open, so the network starts expanded and the double click below
    // must fold it.
    ASSERT_TRUE(net->isExpanded());
    DoubleClick(CentreOf(1, m_net));
    QCoreApplication::processEvents();
    EXPECT_FALSE(net->isExpanded());
    // Still one call: a double click on a network folds it and opens nothing.
    EXPECT_EQ(opened.size(), 1u);

    // The open command also runs from the toolbar on the selected device.
    Select(2, m_dev);
    // Action returns the pane's QAction for a command id; triggering it stands for the toolbar
    // button.
    m_pane->Action(ID_OBJ_OPEN_DEV)->trigger();
    EXPECT_EQ(opened.size(), 2u);
}
