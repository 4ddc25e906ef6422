// The main window's title, its recent databases, its first-start placement, the texts of its
// commands and the tab row's document list.
#include "shell_fixture.h"

#include "commands/commandids.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "shell/aboutdlg.h"
#include "shell/recentdatabases.h"
#include "shell/windowplacement.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour.h"
#include "tree/dlgdevparam.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"
#include "shell/objctrlview_frame.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

const QString kTitle = QStringLiteral("Программа управления регуляторами температуры серии RZK");

// A database file with one object, network and device (model 1, address 1, serial DEMO01).
struct SDemoDb
{
    // The device's row id, 0 until AddDev has returned it; tests find the tree item by (2, idDev).
    int idDev = 0;
};

SDemoDb MakeDemoDb(const QString& path)
{
    SDemoDb demo;
    CPrgSQLiteDBDKS db;
    EXPECT_TRUE(db.OpenDB(path));
    CObjTreeStore store(db);
    const int obj = store.AddObj(QStringLiteral("Котельная"), QString());
    _PARAM_NET_DEV net;
    net.name = QStringLiteral("Сеть 1");
    net.type_connect = CONNECT_TCPIP;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    const int idNet = store.AddNet(obj, net);
    // A positive id means the row was stored; the test's later lookups depend on it.
    demo.idDev = store.AddDev(idNet, QStringLiteral("DEMO01"), 1, 1);
    EXPECT_GT(demo.idDev, 0);
    return demo;
}

} // namespace

TEST_F(ShellFixture, TitleNamesTheDatabaseFileAndTheActiveDevice)
{
    const QString path = PathIn("котельная.sqlite");
    const SDemoDb demo = MakeDemoDb(path);
    CMainFrame& main = MakeFrame();
    main.show();
    // Before a database is opened, the title is the bare text with no file name.
    EXPECT_EQ(main.windowTitle(), kTitle) << "no database, no file name";

    ASSERT_TRUE(main.OpenDatabaseAsUser(path));
    EXPECT_EQ(main.windowTitle(), kTitle + QStringLiteral(" - котельная.sqlite"));

    CObjCtrlView* tree = FindObjCtrlView(main);
    ASSERT_NE(tree, nullptr);
    // Selects the device in the tree, then opens it; that gives exactly one child window, which
    // becomes the active one.
    tree->Tree()->setCurrentItem(tree->Tree()->FindTreeItem(2, demo.idDev));
    tree->Action(ID_OBJ_OPEN_DEV)->trigger();
    ASSERT_EQ(main.ChildFrames().size(), 1);
    // The active device's title comes first; its address is shown with three digits, 1 as 001.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("RZK-04M-03 001 № DEMO01 - ") + kTitle + QStringLiteral(" - котельная.sqlite"));

    // The device dialog changes the address: the window, its document and the main title follow
    // the tree's new text.
    main.DialogRunner().SetHook([](QDialog& dialog) {
        auto& dev = dynamic_cast<CDlgDevParamChange&>(dialog);
        dev.NumNetEdit()->setText(QStringLiteral("7"));
        dev.OkButton()->click();
        return dev.result();
    });
    tree->Action(ID_OBJ_PROPERTIES)->trigger();
    const QString renamed = QStringLiteral("RZK-04M-03 007 № DEMO01");
    // The new address 7 shows as 007 in the tree, the child window, its document and the main
    // title alike.
    EXPECT_EQ(tree->Tree()->FindTreeItem(2, demo.idDev)->text(0), renamed);
    CChildFrame* window = main.FindDeviceWindow(demo.idDev);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), renamed);
    EXPECT_EQ(window->GetDocument()->GetDevName(), renamed);
    EXPECT_EQ(main.windowTitle(), renamed + QStringLiteral(" - ") + kTitle + QStringLiteral(" - котельная.sqlite"));

    // The device window stays open after the database is closed, so its title still leads; only
    // the file name goes.
    main.CloseDatabase();
    EXPECT_EQ(main.windowTitle(), renamed + QStringLiteral(" - ") + kTitle) << "no database, no file name";
}

// Opens kMaxCount + 1 databases through File → Open and checks the recent list's order, its cap,
// reopening from it, the handling of a missing file and its survival across a restart.
TEST_F(ShellFixture, RecentDatabasesOpenAsFileOpenWould)
{
    QStringList paths;
    // One file more than the list holds, so the first one opened must drop off.
    for (int i = 0; i < RecentDatabases::kMaxCount + 1; ++i) {
        paths << PathIn(QStringLiteral("база%1.sqlite").arg(i));
        MakeDemoDb(paths.last());
    }
    CMainFrame& main = MakeFrame();
    ASSERT_NE(main.RecentMenu(), nullptr);
    EXPECT_FALSE(main.RecentMenu()->isEnabled()) << "nothing opened yet";

    // Opened through File → Open, one after another; the newest comes first, the oldest drops off.
    for (const QString& path : paths) {
        // The hook picks this path in the file dialog and accepts it; the trigger below runs the
        // dialog at once, so the captured reference is still valid.
        main.DialogRunner().SetHook([&](QDialog& dialog) {
            dynamic_cast<QFileDialog&>(dialog).selectFile(path);
            return int(QDialog::Accepted);
        });
        main.Action(ID_DB_CTRL_OPEN)->trigger();
        ASSERT_EQ(main.DbPath(), path);
    }
    const QList<QAction*> entries = main.RecentMenu()->actions();
    ASSERT_EQ(entries.size(), RecentDatabases::kMaxCount);
    EXPECT_EQ(entries.at(0)->data().toString(), paths.last());
    // Entry text: an accelerator number, the file name, two spaces, then the folder in native
    // separators; the newest is paths[kMaxCount].
    EXPECT_EQ(entries.at(0)->text(),
              QStringLiteral("&1 база%1.sqlite  (%2)").arg(RecentDatabases::kMaxCount).arg(QDir::toNativeSeparators(dir.path())));
    // The oldest entry left is paths[1], since paths[0] has dropped off.
    EXPECT_EQ(entries.last()->data().toString(), paths.at(1));

    // Choosing one opens it, remembers it for the next start and puts it first.
    entries.last()->trigger();
    // Choosing an entry opens it, saves it as the start-up database under Options/FNameDB and
    // moves it to the top, with the list length unchanged.
    EXPECT_EQ(main.DbPath(), paths.at(1));
    EXPECT_EQ(Setting("Options/FNameDB").toString(), paths.at(1));
    EXPECT_EQ(main.RecentMenu()->actions().at(0)->data().toString(), paths.at(1));
    EXPECT_EQ(main.RecentMenu()->actions().size(), RecentDatabases::kMaxCount);

    // A file gone since: told, not created, taken off the list; the open database stays.
    ASSERT_TRUE(QFile::remove(paths.last()));
    // boxes collects the message boxes shown during the test; clearing it first means only this
    // step's box is counted.
    boxes.clear();
    // Since paths[1] went to the top, entry 1 is now paths.last(), the file just removed.
    main.RecentMenu()->actions().at(1)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Файл не найден")));
    EXPECT_FALSE(QFileInfo::exists(paths.last()));
    EXPECT_EQ(main.DbPath(), paths.at(1));
    // The missing file is taken off the list, so it is one shorter; it is not created again, and
    // the open database stays.
    EXPECT_EQ(main.RecentMenu()->actions().size(), RecentDatabases::kMaxCount - 1);

    // The list survives the restart.
    CMainFrame& again = MakeFrame();
    // A fresh main window reads the same shortened list, still with paths[1] first.
    EXPECT_EQ(again.RecentMenu()->actions().size(), RecentDatabases::kMaxCount - 1);
    EXPECT_EQ(again.RecentMenu()->actions().at(0)->data().toString(), paths.at(1));
}

// The expected rectangles are 85% of each side, cut to whole pixels and centred: 1920 × 1040 gives
// 1632 × 884 at (144, 78), and 1410 × 0.85 = 1198.5 gives 1198. Each side is at least the minimum:
// 1100 × 650 gives 1024 × 600 at (38, 25). A screen smaller than the minimum puts the window at
// the screen's corner, not at a negative offset.
TEST(MainWindowPlacement, FirstStartIsCentredAndTakesMostOfTheScreen)
{
    const QSize minimum(1024, 600);
    const struct
    {
        QRect available;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), QRect(144, 78, 1632, 884)},
        {QRect(1920, 30, 2560, 1410), QRect(1920 + 192, 30 + 106, 2176, 1198)},
        {QRect(0, 0, 1366, 728), QRect(102, 55, 1161, 618)},
        {QRect(0, 0, 1100, 650), QRect(38, 25, 1024, 600)},   // the minimum, centred
        {QRect(0, 0, 800, 600), QRect(0, 0, 1024, 600)},      // smaller than the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstStartGeometry(c.available, minimum), c.expected)
            << c.available.width() << "x" << c.available.height();
}

// At 1280 × 800 on the first start, the tree pane must be wide enough to show the device's text
// without cutting it.
TEST_F(ShellFixture, FirstStartTreePaneShowsADeviceTextWhole)
{
    const QString path = PathIn("demo.sqlite");
    const SDemoDb demo = MakeDemoDb(path);
    CMainFrame& main = MakeFrame(path);
    main.resize(1280, 800);
    main.show();
    // Lets pending layout and resize events run before the tree's text is measured.
    CTourContext::Settle();
    CObjCtrlView* tree = FindObjCtrlView(main);
    ASSERT_NE(tree, nullptr);
    const QTreeWidgetItem* device = tree->Tree()->FindTreeItem(2, demo.idDev);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->text(0), QStringLiteral("RZK-04M-03 001 № DEMO01"));
    EXPECT_FALSE(tree->Tree()->IsItemTextCut(device)) << "pane width " << main.TreeDock()->width();
}

TEST_F(ShellFixture, CommandTextsAsTheUserReadsThem)
{
    CMainFrame& main = MakeFrame();
    const struct
    {
        int id;
        const char* toolTip;
        const char* buttonText;
    } cases[] = {
        {ID_BUTTON_TIME_SYNC, "Корректировка времени в пределах одного часа не более ± 30 мин", "Синхронизировать время"},
        {ID_FILE_SAVE_CUR, "Сохранить считанные данные в файле", "Сохранить"},
        {ID_WINDOW_MANAGER, "Окна...", "Окна"},
        {ID_EDIT_FIND, "Найти", "Найти..."},
        {ID_WINDOW_NEW, "Новое окно", "Новое окно"},
        {ID_APP_EXIT, "Выход", "Выход"},
    };
    for (const auto& c : cases) {
        QAction* action = main.Action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.toolTip)) << c.id;
        // The ribbon may break a button's text over lines, so newlines and spaces are removed on
        // both sides before comparing.
        EXPECT_EQ(action->iconText().remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                  QString::fromUtf8(c.buttonText).remove(QLatin1Char(' ')))
            << c.id;
    }
    // The ribbon's button of "Найти..." shows the dots.
    bool found = false;
    // Every tool button bound to the Find action must show the dots in its own text.
    for (QToolButton* button : main.findChildren<QToolButton*>())
        if (button->defaultAction() == main.Action(ID_EDIT_FIND)) {
            found = true;
            EXPECT_EQ(button->text(), QStringLiteral("Найти..."));
        }
    EXPECT_TRUE(found);
}

// Adds twelve device windows one at a time; after each one, no visible tab close button may
// overlap the document-list button at the end of the tab row.
TEST_F(ShellFixture, TheLastTabsCloseButtonIsNotUnderTheDocumentList)
{
    CMainFrame& main = MakeFrame(PathIn("db.sqlite"));
    main.resize(1100, 700);
    main.show();
    const CDocTemplate* tmpl = main.DocTemplates().Lookup(1);
    ASSERT_NE(tmpl, nullptr);
    for (int id = 1; id <= 12; ++id) {
        CDKSRZKDocBase* doc = tmpl->createDocument();
        // Both %1 take the same three-digit number, so id 7 gives "RZK-04M-03 007 № 0000007".
        doc->SetDevice(1, id, QStringLiteral("RZK-04M-03 %1 № 0000%1").arg(id, 3, 10, QLatin1Char('0')));
        main.AddChildFrame(new CChildFrame(doc, tmpl->createView(doc, nullptr)));
        // Settles layout so that the tab bar and the list button have their final positions.
        CTourContext::Settle();
        auto* list = main.findChild<QToolButton*>(QStringLiteral("mdiDocumentMenu"));
        auto* tabs = main.MdiArea()->findChild<QTabBar*>();
        ASSERT_TRUE(list && tabs);
        const QRect listRect = list->geometry();
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* close = tabs->tabButton(i, QTabBar::RightSide);
            // Tabs without a close button, or whose button is scrolled out of view, cannot overlap
            // and are skipped.
            if (!close || !close->isVisible())
                continue;
            // The close button's rectangle in the MDI area's coordinates, for comparison with the
            // list button's geometry.
            const QRect closeRect(close->mapTo(main.MdiArea(), QPoint(0, 0)), close->size());
            EXPECT_FALSE(closeRect.intersects(listRect)) << "tab " << i << " of " << tabs->count();
        }
    }
}

// The window, the About box and the launcher show one picture: the icon file the package
// installs for the launcher.
TEST_F(ShellFixture, WindowAboutBoxAndLauncherShareOneIcon)
{
    // Reads the launcher icon from the source tree through DKS_SOURCE_DIR, the file the package
    // installs.
    QSvgRenderer launcher(QStringLiteral("%1/resources/icons/app.svg").arg(QStringLiteral(DKS_SOURCE_DIR)));
    ASSERT_TRUE(launcher.isValid());
    // Draws the SVG at side × side pixels, with antialiasing, onto a transparent image so the
    // edges can be compared.
    auto render = [](QSvgRenderer& svg, int side) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, side, side));
        return image;
    };
    CMainFrame& main = MakeFrame();
    CAboutDlg about(&main);
    const QLabel* aboutIcon = nullptr;
    // Takes the last label in the About box that has a pixmap as the box's icon.
    for (const QLabel* label : about.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            aboutIcon = label;
    ASSERT_NE(aboutIcon, nullptr);
    const struct
    {
        const char* what;
        QImage image;
    } shown[] = {
        {"window", main.windowIcon().pixmap(64, 64).toImage()},
        {"About box", aboutIcon->pixmap().toImage()},
    };
    const QImage expected = render(launcher, 64).convertToFormat(QImage::Format_ARGB32);
    for (const auto& s : shown) {
        const QImage image = s.image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), expected.size()) << s.what;
        int differing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                // A pixel counts as different when its four channel differences add up to more
                // than 24; fewer than 64 of the 4096 pixels may differ, which allows for
                // differences in scaling and antialiasing.
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                        + std::abs(qAlpha(a) - qAlpha(b)) > 24)
                    ++differing;
            }
        EXPECT_LT(differing, 64) << s.what << ": " << differing << " pixels differ";
    }
}

TEST_F(ShellFixture, StorageMenuLabelIsNotCut)
{
    CMainFrame& main = MakeFrame();
    main.show();
    auto* storage = main.findChild<QMenu*>(QStringLiteral("storageMenu"));
    ASSERT_NE(storage, nullptr);
    // The menu is popped up so that its header label gets its real size before it is measured.
    storage->popup(main.mapToGlobal(QPoint(10, 10)));
    CTourContext::Settle();
    auto* label = storage->findChild<QLabel*>(QStringLiteral("storageMenuHeader"));
    ASSERT_NE(label, nullptr);
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    // The label's content must be at least as wide as its text measured in the label's own font,
    // and the label must end inside the menu.
    EXPECT_GE(label->contentsRect().width(), textWidth) << "menu " << storage->width();
    EXPECT_LE(label->geometry().right(), storage->rect().right());
    // Closes the popup so that it does not stay open after the test.
    storage->hide();
}
