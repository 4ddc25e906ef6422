// The tree pane in the main window: it follows the window's database and its device count
// drives the status check's enabling.
#include "shell_fixture.h"

#include "commands/commandids.h"
#include "shell/objctrlview_frame.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QAction>
#include <QDockWidget>

namespace {

class TreeFrameTest : public ShellFixture
{
protected:
    // A database file with one object, one network and one device.
    QString MakeDatabase()
    {
        const QString path = PathIn(QStringLiteral("frame.sqlite"));
        CPrgSQLiteDBDKS db;
        EXPECT_TRUE(db.OpenDB(path));
        CObjTreeStore store(db);
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть 1");
        net.type_connect = CONNECT_TCPIP;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        m_dev = store.AddDev(store.AddNet(store.AddObj(QStringLiteral("Котельная"), QString()), net),
                             QStringLiteral("123456"), 1, 1);
        EXPECT_GT(m_dev, 0);
        return path;
    }
    int m_dev = 0;
};

} // namespace

TEST_F(TreeFrameTest, ThePaneFollowsTheDatabaseAndTheStatusCheckFollowsItsDevices)
{
    CMainFrame& main = MakeFrame(MakeDatabase());
    // The status check itself is not under test: any handler lets its enabling rule show.
    main.BindCommand(ID_BUTTON_CHECK_STAT_DEV, [] {});
    CObjCtrlView* pane = FindObjCtrlView(main);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(main.TreeDock()->windowTitle(), QStringLiteral("Объекты управления"));
    EXPECT_EQ(pane->GetDevCount(), 1);
    EXPECT_EQ(main.DeviceCount(), 1);
    EXPECT_TRUE(main.Action(ID_BUTTON_CHECK_STAT_DEV)->isEnabled());
    EXPECT_TRUE(pane->Action(ID_OBJ_ADD_OBJ)->isEnabled());

    // A device without stored data goes without a question.
    pane->Tree()->setCurrentItem(pane->Tree()->FindTreeItem(2, m_dev));
    pane->Action(ID_OBJ_DELETE)->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(main.DeviceCount(), 0);
    EXPECT_FALSE(main.Action(ID_BUTTON_CHECK_STAT_DEV)->isEnabled());

    main.CloseDatabase();
    EXPECT_EQ(pane->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(pane->Action(ID_OBJ_ADD_OBJ)->isEnabled());
    ASSERT_TRUE(main.OpenDatabase(PathIn(QStringLiteral("frame.sqlite"))));
    EXPECT_EQ(pane->Tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(pane->Action(ID_OBJ_ADD_OBJ)->isEnabled());
}
