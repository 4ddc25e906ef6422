/*
 * Tests the main window as ShellFixture builds it: which database it opens at start from the
 * stored setting or the command line, where it proposes exports, how the new and open database
 * commands run their dialogs, how commands are enabled, and the ribbon, looks, output pane, about
 * box and start options. Dialogs never run modally here: each test installs a hook on the frame's
 * DialogRunner that plays the user's part and returns the dialog result. Message boxes land in the
 * fixture's boxes list and settings go through Setting and SetSetting, so each test checks what a
 * user was shown and what was stored. Calling MakeFrame again starts a new frame over the same
 * settings, which is how persistence is checked.
 */
#include "shell_fixture.h"

#include "app/dksrzkapp.h"
#include "commands/commandids.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "shell/aboutdlg.h"
#include "shell/folderpickernewdb.h"
#include "shell/looks.h"
#include "shell/outputwnd.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour.h"
#include "widgets/ribbonbar.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTranslator>
#include <QLabel>
#include <QToolButton>
#include <QTabWidget>

namespace {

// Writes bytes to path, replacing any file there. A failed open ends only this helper, since
// ASSERT_TRUE returns from the function it is in; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Picks the folder in the picker as a user would, pressing its confirm button.
int ConfirmFolder(QDialog& dialog, const QString& folder)
{
    // Throws std::bad_cast if the hook is handed any dialog other than the folder picker.
    auto& picker = dynamic_cast<CFolderPickerDialogNewDB&>(dialog);
    // Sets both the shown folder and the selection to the folder, then accepts, as a user pressing
    // confirm would.
    picker.setDirectory(folder);
    picker.selectFile(folder);
    picker.accept();
    // The picker may refuse the accept and stay open, so its result, not Accepted, is what the
    // caller gets.
    return picker.result();
}

// Creates a document and its view from the frame's template for typeDev and hands them to the
// frame in a new child frame, with no device read; the document is named "Прибор" with idDev.
// Returns nullptr when the frame has no template for the type.
CChildFrame* OpenBareDocument(CMainFrame& frame, int typeDev, int idDev)
{
    const CDocTemplate* tmpl = frame.DocTemplates().Lookup(typeDev);
    if (!tmpl)
        return nullptr;
    CDKSRZKDocBase* doc = tmpl->createDocument();
    doc->SetDevice(uint8_t(typeDev), idDev, QStringLiteral("Прибор %1").arg(idDev));
    auto* child = new CChildFrame(doc, tmpl->createView(doc, nullptr));
    frame.AddChildFrame(child);
    return child;
}

} // namespace

TEST_F(ShellFixture, FirstStartWithEmptySettings)
{
    CMainFrame& main = MakeFrame();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(main.IsDbOpen());
    EXPECT_TRUE(main.DbPath().isEmpty());
    EXPECT_EQ(main.ApplicationLook(), ID_VIEW_APPLOOK_VS_2008);
    // The output folder must exist on disk, not just be a path.
    EXPECT_TRUE(QFileInfo(main.OutputFolder()).isDir()) << main.OutputFolder().toStdString();
    EXPECT_TRUE(main.TemplatesFolder().endsWith(QLatin1String("/templates")));
    EXPECT_GE(main.minimumWidth(), 1024);
    EXPECT_GE(main.minimumHeight(), 600);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Программа управления регуляторами температуры серии RZK"));
    // Starting without a database writes no database path into the settings.
    EXPECT_FALSE(Setting("Options/FNameDB").isValid());
}

// Without a folder of the settings the export is proposed into the documents folder where the
// account has one, else into the home folder: never into a folder that is not there.
TEST_F(ShellFixture, ExportFolderIsDocumentsWhereItExistsElseHome)
{
    // Restores HOME when the test's scope ends, also when a failed assertion returns early, so
    // later tests see the real home.
    struct SHomeBack
    {
        QByteArray home = qgetenv("HOME");
        ~SHomeBack() { qputenv("HOME", home); }
    } homeBack;
    const QString fakeHome = PathIn("home");
    ASSERT_TRUE(QDir().mkpath(fakeHome));
    qputenv("HOME", QFile::encodeName(fakeHome));
    // The documents location is derived from HOME here, so it lies inside the fake home, which the
    // next check confirms.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(documents.startsWith(fakeHome)) << documents.toStdString();
    // The documents folder does not exist yet, so the frame must fall back to the home folder
    // itself.
    EXPECT_FALSE(QFileInfo::exists(documents));
    EXPECT_EQ(MakeFrame().OutputFolder(), fakeHome);
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(MakeFrame().OutputFolder(), documents);
    // A folder of the settings that exists still comes first.
    SetSetting("Options/DirOut", dir.path());
    // Compared as QDir so that two spellings of the same folder count as equal.
    EXPECT_EQ(QDir(MakeFrame().OutputFolder()), QDir(dir.path()));
}

TEST_F(ShellFixture, StoredDatabaseThatCannotBeOpenedGivesOneMessageAndKeepsTheSetting)
{
    const QString broken = PathIn("broken.sqlite");
    WriteFile(broken, QByteArray("this is not a database file, just text").repeated(50));
    // Two cases share every check: a path with no file and a file of plain text. Each gives
    // exactly one critical box naming the path, leaves no database open, keeps the stored setting,
    // and never creates the missing file.
    for (const QString& path : {PathIn("missing.sqlite"), broken}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared per case so that each frame's boxes are counted alone.
        boxes.clear();
        SetSetting("Options/FNameDB", path);
        CMainFrame& main = MakeFrame();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].text.contains(path));
        EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("Дальнейшая работа не возможна!")));
        EXPECT_FALSE(main.IsDbOpen());
        EXPECT_EQ(Setting("Options/FNameDB").toString(), path);
        EXPECT_FALSE(QFileInfo::exists(PathIn("missing.sqlite")));
    }
}

TEST_F(ShellFixture, StoredDatabaseIsOpenedAtStart)
{
    const QString path = PathIn("kept.sqlite");
    {
        CPrgSQLiteDBDKS db;
        ASSERT_TRUE(db.OpenDB(path));
    }
    SetSetting("Options/FNameDB", path);
    CMainFrame& main = MakeFrame();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(main.IsDbOpen());
    EXPECT_EQ(main.DbPath(), path);
}

// A database named on the command line that is not there is told like a stored one; no empty
// database takes its place.
TEST_F(ShellFixture, MissingCommandLineDatabaseIsToldAndNotMade)
{
    SetSetting("Options/FNameDB", PathIn("stored.sqlite"));
    const QString typo = PathIn("typo.sqlite");
    // The command-line path takes the place of the stored one; the stored database is not opened
    // instead.
    CMainFrame& main = MakeFrame(typo, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Ошибка открытия базы данных:\n\"%1\"\nОшибка:\"Файл не найден\".\n"
                                            "Дальнейшая работа не возможна!")
                                 .arg(typo));
    EXPECT_FALSE(main.IsDbOpen());
    EXPECT_FALSE(QFileInfo::exists(typo));
    // The failed command-line path leaves the stored path in place.
    EXPECT_EQ(Setting("Options/FNameDB").toString(), PathIn("stored.sqlite"));
}

TEST_F(ShellFixture, CommandLineDatabaseLeavesTheSettingAlone)
{
    SetSetting("Options/FNameDB", PathIn("stored.sqlite"));
    // A database given on the command line is opened, created when absent, without being written
    // to the settings.
    CMainFrame& main = MakeFrame(PathIn("given.sqlite"));
    EXPECT_TRUE(main.IsDbOpen());
    EXPECT_EQ(main.DbPath(), PathIn("given.sqlite"));
    EXPECT_EQ(Setting("Options/FNameDB").toString(), PathIn("stored.sqlite"));
}

TEST_F(ShellFixture, NewDatabaseRefusesAFolderWithANonEmptyFileAndTakesAnEmptyOne)
{
    CMainFrame& main = MakeFrame();
    // The file name a new database gets; it is the same in every folder, so a file of that name
    // can block a folder.
    const QString name = main.DbFileName();
    ASSERT_TRUE(name.endsWith(QLatin1String(".sqlite")));
    QDir(dir.path()).mkpath("taken");
    QDir(dir.path()).mkpath("empty");
    // taken holds a one-byte file of that name and empty a zero-byte one: only the non-empty file
    // refuses its folder.
    WriteFile(PathIn("taken/" + name), "x");
    WriteFile(PathIn("empty/" + name), "");

    int attempts = 0;
    // The hook runs once per picker run; inside it the user first confirms the taken folder, which
    // is refused, then the empty one.
    main.DialogRunner().SetHook([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор папки для создания базы данных"));
        ++attempts;
        // The refused folder keeps the picker open; the user then picks the other one.
        EXPECT_NE(ConfirmFolder(dialog, PathIn("taken")), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible() || dialog.result() != QDialog::Accepted);
        return ConfirmFolder(dialog, PathIn("empty"));
    });
    main.Action(ID_DB_CTRL_NEW)->trigger();

    // Both choices happen in a single run of the picker, so the hook was called once.
    EXPECT_EQ(attempts, 1);
    // The refused folder produced the only message box, a critical one naming the file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("В выбранной папке уже присутствует файл с именем \"%1\".\n"
                                            "Выберите другую папку или удалите файл.")
                                 .arg(name));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(main.IsDbOpen());
    EXPECT_EQ(main.DbPath(), PathIn("empty/" + name));
    EXPECT_EQ(Setting("Options/FNameDB").toString(), PathIn("empty/" + name));
    // The new database was written into the empty file, and the one-byte file in taken is
    // untouched.
    EXPECT_GT(QFileInfo(PathIn("empty/" + name)).size(), 0);
    EXPECT_EQ(QFileInfo(PathIn("taken/" + name)).size(), 1);
}

TEST_F(ShellFixture, OpenDatabaseAsksForAnExistingSqliteFile)
{
    const QString path = PathIn("other.sqlite");
    {
        CPrgSQLiteDBDKS db;
        ASSERT_TRUE(db.OpenDB(path));
    }
    CMainFrame& main = MakeFrame(PathIn("first.sqlite"));
    ASSERT_TRUE(main.IsDbOpen());
    // An open document shows that switching databases closes every document window.
    OpenBareDocument(main, 3, 11);
    ASSERT_EQ(main.ChildFrames().size(), 1);

    // Checks how the open dialog is set up, then picks the prepared database and accepts.
    main.DialogRunner().SetHook([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.windowTitle(), QStringLiteral("Открыть базу данных"));
        EXPECT_EQ(files.nameFilters(), QStringList{QStringLiteral("Файлы базы данных (*.sqlite)")});
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(files.defaultSuffix(), QStringLiteral("sqlite"));
        files.selectFile(path);
        return int(QDialog::Accepted);
    });
    bool closing = false;
    // Records that DatabaseClosing fires during the switch.
    QObject::connect(&main, &CMainFrame::DatabaseClosing, [&] { closing = true; });
    main.Action(ID_DB_CTRL_OPEN)->trigger();

    EXPECT_TRUE(closing);
    EXPECT_TRUE(main.ChildFrames().isEmpty());
    EXPECT_EQ(main.DbPath(), path);
    EXPECT_EQ(Setting("Options/FNameDB").toString(), path);

    // A file that is no database: the layer's message, no database afterwards, setting kept.
    const QString junk = PathIn("junk.sqlite");
    WriteFile(junk, QByteArray("junk").repeated(300));
    main.DialogRunner().SetHook([&](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).selectFile(junk);
        return int(QDialog::Accepted);
    });
    main.Action(ID_DB_CTRL_OPEN)->trigger();
    // boxes was not cleared, so this single box is the one the junk file caused; the successful
    // open before it showed none.
    EXPECT_EQ(boxes.size(), 1u);
    // The failed open still closed the previous database, so none is open.
    EXPECT_FALSE(main.IsDbOpen());
    // The stored path stays at the last database that did open.
    EXPECT_EQ(Setting("Options/FNameDB").toString(), path);
}

TEST(CommandTable, RulesInEveryState)
{
    // Each row pairs a rule with a state and the expected result. State values are positional in
    // CommandState's order; the rows show, for example, DbOpenCanWrite on with the fourth value
    // set and the fifth clear, DbOpenCanExport the other way round, DbOpenActiveNotValveless off
    // for type 7 and on for 6, and ActiveDoc on with the first value false. Rows of six values
    // leave the seventh at its default.
    const struct
    {
        CommandRule rule;
        CommandState state;
        bool enabled;
    } cases[] = {
        {CommandRule::Always, {}, true},
        {CommandRule::Never, {true, true, 3, true, true, 5}, false},
        {CommandRule::DbOpenActiveDoc, {false, true, 3, false, false, 0}, false},
        {CommandRule::DbOpenActiveDoc, {true, false, 0, false, false, 0}, false},
        {CommandRule::DbOpenActiveDoc, {true, true, 3, false, false, 0}, true},
        {CommandRule::DbOpenCanWrite, {true, true, 3, false, true, 0}, false},
        {CommandRule::DbOpenCanWrite, {true, true, 3, true, false, 0}, true},
        {CommandRule::DbOpenCanWrite, {false, true, 3, true, false, 0}, false},
        {CommandRule::DbOpenCanExport, {true, true, 3, true, false, 0}, false},
        {CommandRule::DbOpenCanExport, {true, true, 3, false, true, 0}, true},
        {CommandRule::DbOpenActiveNotValveless, {true, true, 7, false, false, 0}, false},
        {CommandRule::DbOpenActiveNotValveless, {true, true, 6, false, false, 0}, true},
        {CommandRule::DbOpenActiveNotValveless, {true, false, 0, false, false, 0}, false},
        {CommandRule::DbOpenHasDevices, {true, false, 0, false, false, 0}, false},
        {CommandRule::DbOpenHasDevices, {true, false, 0, false, false, 1}, true},
        {CommandRule::DbOpenHasDevices, {false, false, 0, false, false, 4}, false},
        {CommandRule::ActiveDoc, {false, true, 1, false, false, 0}, true},
        {CommandRule::DbOpenNetSelected, {true, false, 0, false, false, 0, 0}, false},
        {CommandRule::DbOpenNetSelected, {true, false, 0, false, false, 0, 4}, true},
        {CommandRule::DbOpenNetSelected, {false, false, 0, false, false, 0, 4}, false},
    };
    // The rule's number is printed with any failure to tell the rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(IsCommandEnabled(c.rule, c.state), c.enabled) << int(c.rule);
}

TEST_F(ShellFixture, CommandEnablingFollowsDatabaseDocumentsAndDevices)
{
    CMainFrame& main = MakeFrame();
    // Commands without behaviour are disabled in every state.
    const int never[] = {ID_BUTTON_SET_DIAP_RD, ID_BUTTON_SET_NET_ADDR, ID_BUTTON_SET_PARAM_COM,
                         ID_BUTTON_SET_PARAM_COM_STD, ID_EDIT_FIND, ID_EDIT_REPEAT, ID_FILE_NEW, ID_FILE_OPEN};
    for (int id : never) {
        ASSERT_NE(main.Action(id), nullptr) << id;
        EXPECT_FALSE(main.Action(id)->isEnabled()) << id;
    }
    // These need no database or document and are enabled from the start.
    for (int id : {ID_DB_CTRL_NEW, ID_DB_CTRL_OPEN, ID_APP_ABOUT, ID_VIEW_TREEOBJCTRL, ID_VIEW_OUTPUTWND,
                   ID_WINDOW_MANAGER, ID_VIEW_APPLOOK_OFF_2007_BLUE})
        EXPECT_TRUE(main.Action(id)->isEnabled()) << id;

    // Bind the device commands the way their handlers will be bound.
    int runs = 0;
    // Device commands are bound to a counter, so a run can be observed through runs.
    for (int id : {ID_BUTTON_READ_CUR, ID_BUTTON_TIME_SYNC, ID_BUTTON_CTRL_FLAP, ID_BUTTON_CHECK_STAT_DEV,
                   ID_BUTTON_READ_ALL})
        main.BindCommand(id, [&runs] { ++runs; });
    auto enabled = [&](int id) { return main.Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(ID_BUTTON_READ_CUR));
    // A device count alone is not enough; the database must also be open.
    main.SetDeviceCount(2);
    EXPECT_FALSE(enabled(ID_BUTTON_CHECK_STAT_DEV)) << "no database";
    EXPECT_FALSE(enabled(ID_BUTTON_READ_ALL)) << "no database";

    ASSERT_TRUE(main.OpenDatabase(PathIn("db.sqlite")));
    EXPECT_TRUE(enabled(ID_BUTTON_CHECK_STAT_DEV));
    EXPECT_TRUE(enabled(ID_BUTTON_READ_ALL));
    // With the database open, a device count of zero turns the device-wide commands off again.
    main.SetDeviceCount(0);
    EXPECT_FALSE(enabled(ID_BUTTON_CHECK_STAT_DEV));
    EXPECT_FALSE(enabled(ID_BUTTON_READ_ALL));
    EXPECT_FALSE(enabled(ID_BUTTON_READ_CUR)) << "no document";
    EXPECT_FALSE(enabled(ID_FILE_CLOSE));

    // Opening a type 7 document enables the per-document commands except the valve command, which
    // the next document, of type 3, turns back on.
    OpenBareDocument(main, 7, 1);
    EXPECT_TRUE(enabled(ID_BUTTON_READ_CUR));
    EXPECT_TRUE(enabled(ID_BUTTON_TIME_SYNC));
    EXPECT_FALSE(enabled(ID_BUTTON_CTRL_FLAP)) << "model 7 has no valve command";
    EXPECT_TRUE(enabled(ID_FILE_CLOSE));
    OpenBareDocument(main, 3, 2);
    EXPECT_TRUE(enabled(ID_BUTTON_CTRL_FLAP));
    // A bare tab view has nothing to write or export.
    main.BindCommand(ID_BUTTON_WRITE_CUR, [] {});
    main.BindCommand(ID_FILE_SAVE_CUR, [] {});
    EXPECT_FALSE(enabled(ID_BUTTON_WRITE_CUR));
    EXPECT_FALSE(enabled(ID_FILE_SAVE_CUR));

    // An enabled, bound command runs its handler exactly once per trigger.
    main.Action(ID_BUTTON_READ_CUR)->trigger();
    EXPECT_EQ(runs, 1);

    main.CloseDatabase();
    EXPECT_FALSE(enabled(ID_BUTTON_READ_CUR));
    // QAction::trigger does nothing on a disabled action, so the count stays at 1.
    main.Action(ID_BUTTON_READ_CUR)->trigger();
    EXPECT_EQ(runs, 1) << "a disabled command does not run";
}

TEST_F(ShellFixture, OnlyTheFourAcceleratorsExist)
{
    CMainFrame& main = MakeFrame();
    // Maps each action's command id, kept in its data, to its shortcut; comparing whole maps
    // checks that no other action has one.
    std::map<int, QKeySequence> shortcuts;
    for (QAction* action : main.actions())
        if (!action->shortcut().isEmpty())
            shortcuts[action->data().toInt()] = action->shortcut();
    const std::map<int, QKeySequence> expected = {
        {ID_BUTTON_READ_CUR, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {ID_DB_CTRL_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_SAVE_CUR, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_APP_ABOUT, QKeySequence(Qt::ALT | Qt::Key_O)},
    };
    EXPECT_EQ(shortcuts, expected);
    // A tooltip names no key the command does not answer to.
    for (QAction* action : main.actions()) {
        const QString tip = action->toolTip();
        // Any tooltip that mentions Ctrl or Alt+ must belong to an action with a shortcut whose
        // text appears in that tooltip.
        if (tip.contains(QStringLiteral("Ctrl")) || tip.contains(QStringLiteral("Alt+"))) {
            EXPECT_TRUE(!action->shortcut().isEmpty() && tip.contains(action->shortcut().toString()))
                << tip.toStdString();
        }
    }
    EXPECT_EQ(main.Action(ID_BUTTON_WRITE_CUR)->toolTip(), QStringLiteral("Записать"));
    EXPECT_EQ(main.Action(ID_BUTTON_READ_ALL)->toolTip(), QStringLiteral("Считать всё"));
    EXPECT_EQ(main.Action(ID_BUTTON_CHECK_STAT_DEV)->statusTip(),
              QStringLiteral("Проверить наличие ошибок и неисправностей в приборах"));
}

TEST_F(ShellFixture, RibbonHasTheCategoriesPanelsAndApplicationMenu)
{
    CMainFrame& main = MakeFrame();
    CRibbonBar* ribbon = main.Ribbon();
    ASSERT_EQ(ribbon->CategoryCount(), 3);
    const QStringList names = {ribbon->Category(0)->Name(), ribbon->Category(1)->Name(), ribbon->Category(2)->Name()};
    EXPECT_EQ(names, (QStringList{"Главная", "Сервис", "Вид"}));
    QStringList panels;
    // Panel captions are gathered across all three categories in order, so the list checks both
    // the panels and their placement.
    for (int i = 0; i < 3; ++i)
        for (CRibbonPanel* panel : ribbon->Category(i)->Panels())
            panels << panel->Caption();
    EXPECT_EQ(panels, (QStringList{"Данные прибора", "Сохранить", "Найти", "Окно", "Сервисные функции", "Вид"}));

    QMenu* app = ribbon->ApplicationButton()->menu();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ribbon->ApplicationButton()->text(), QStringLiteral("Файл"));
    QStringList items;
    // A separator is written as "|" and other items by their text, ampersands included, so the
    // check also covers the mnemonics and the separator's place.
    for (QAction* action : app->actions())
        items << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(items, (QStringList{"Хранение данных", "Последние базы данных", "&Сохранить", "&Закрыть", "|", "В&ыход"}));
    // The storage submenu and the style menu are found by object name, which the frame must set.
    QMenu* storage = app->findChild<QMenu*>(QStringLiteral("storageMenu"));
    ASSERT_NE(storage, nullptr);
    QStringList storageItems;
    for (QAction* action : storage->actions())
        storageItems << action->text();
    EXPECT_EQ(storageItems, (QStringList{"Создание и открытие баз данных программы", "Создать новую базу данных",
                                         "Открыть базу данных"}));
    QMenu* styles = main.findChild<QMenu*>(QStringLiteral("styleMenu"));
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->actions().size(), 5);
    // Only the ends of the look ids are checked: 215 first, 219 last.
    EXPECT_EQ(styles->actions().first()->data().toInt(), 215);
    EXPECT_EQ(styles->actions().last()->data().toInt(), 219);
}

TEST_F(ShellFixture, LooksSwitchAndPersist)
{
    {
        CMainFrame& main = MakeFrame();
        EXPECT_TRUE(main.Action(ID_VIEW_APPLOOK_VS_2008)->isChecked());
        main.Action(ID_VIEW_APPLOOK_OFF_2007_BLACK)->trigger();
        // The black look sets id 216, checks its action and unchecks 210, darkens the palette and
        // stores 216 at once.
        EXPECT_EQ(main.ApplicationLook(), 216);
        EXPECT_TRUE(main.Action(216)->isChecked());
        EXPECT_FALSE(main.Action(210)->isChecked());
        // A window lightness under 100 with text lightness over 180 is how the test recognises a
        // dark palette.
        EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
        EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);
        EXPECT_EQ(Setting("Workspace/ApplicationLook").toInt(), 216);
    }
    CMainFrame& again = MakeFrame();
    EXPECT_EQ(again.ApplicationLook(), 216);
    again.Action(ID_VIEW_APPLOOK_OFF_2007_AQUA)->trigger();
    // The aqua look brings back a light window and stores 218.
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 180);
    EXPECT_EQ(Setting("Workspace/ApplicationLook").toInt(), 218);
}

TEST_F(ShellFixture, MessagePaneLinesMenuAndViewToggles)
{
    CMainFrame& main = MakeFrame();
    main.show();
    COutputWnd* output = main.OutputWnd();
    // The operation log and the traffic come first, the three placeholder tabs after them.
    ASSERT_EQ(output->Tabs()->count(), 5);
    EXPECT_EQ(output->Tabs()->tabText(0), QStringLiteral("Журнал"));
    EXPECT_EQ(output->Tabs()->tabText(1), QStringLiteral("Обмен"));
    const char* const tabs[] = {"Сборка", "Отладка", "Найти"};
    const char* const first[] = {"Здесь отображается вывод сборки.", "Здесь отображается вывод отладки.",
                                 "Здесь отображается вывод поиска."};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(output->Tabs()->tabText(i + 2), QString::fromUtf8(tabs[i]));
        // List(i) counts only the three placeholder lists, which sit at tabs 2 to 4.
        COutputList* list = output->List(i);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(first[i]));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Вывод отображается в виде строк представления списка,"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("однако можно изменить способ отображения..."));
    }
    EXPECT_EQ(main.OutputDock()->windowTitle(), QStringLiteral("Выпуск"));
    EXPECT_EQ(main.TreeDock()->windowTitle(), QStringLiteral("Объекты управления"));

    // The first list's context menu, owned by the unique_ptr; separators are dropped to leave its
    // three commands.
    std::unique_ptr<QMenu> menu(output->List(0)->CreateContextMenu(nullptr));
    QList<QAction*> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action;
    ASSERT_EQ(items.size(), 3);
    // The first two commands only show an information box with their own name.
    items[0]->trigger();
    items[1]->trigger();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Копировать выходные данные"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Очистить выходные данные"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(main.Action(ID_VIEW_OUTPUTWND)->isChecked());
    // The third hides the output dock, and the view action's check follows the dock's visibility
    // both ways.
    items[2]->trigger();
    EXPECT_FALSE(main.OutputDock()->isVisible());
    EXPECT_FALSE(main.Action(ID_VIEW_OUTPUTWND)->isChecked());
    main.Action(ID_VIEW_OUTPUTWND)->trigger();
    EXPECT_TRUE(main.OutputDock()->isVisible());
    EXPECT_TRUE(main.Action(ID_VIEW_OUTPUTWND)->isChecked());
    main.Action(ID_VIEW_TREEOBJCTRL)->trigger();
    EXPECT_FALSE(main.TreeDock()->isVisible());
    // The tree and status bar toggles hide their targets on the first trigger, as both are shown
    // with the window.
    main.Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_FALSE(main.statusBar()->isVisible());
}

TEST_F(ShellFixture, AboutBoxTexts)
{
    // VersionLine puts the version, then the date and time in parentheses, after "Версия: ".
    EXPECT_EQ(CAboutDlg::VersionLine("1.4.0.0", "Feb  6 2026", "09:05:01"),
              QStringLiteral("Версия: 1.4.0.0 (Feb  6 2026 09:05:01)"));
    CMainFrame& main = MakeFrame();
    bool shown = false;
    // Runs in place of the modal about box and checks its texts by object name.
    main.DialogRunner().SetHook([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("О DKS_RZK"));
        auto* description = dialog.findChild<QLabel*>(QStringLiteral("aboutDescription"));
        auto* version = dialog.findChild<QLabel*>(QStringLiteral("aboutVersion"));
        EXPECT_TRUE(description && description->text() == QStringLiteral("Программа управления регуляторами температуры\nсерии RZK"));
        EXPECT_TRUE(version && version->text().startsWith(QStringLiteral("Версия: 1.4.0.0 (")));
#ifdef Q_OS_LINUX
        // On Linux the box also has a label about updates through the package manager.
        auto* updates = dialog.findChild<QLabel*>(QStringLiteral("aboutUpdates"));
        EXPECT_TRUE(updates && updates->text().contains(QStringLiteral("менеджер пакетов"))) << "updates come with the package";
#endif
        return int(QDialog::Accepted);
    });
    main.Action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(ShellFixture, ClosingTheWindowClosesTheDatabaseAndKeepsTheLayout)
{
    CMainFrame& main = MakeFrame(PathIn("db.sqlite"));
    main.show();
    // Category 2 is made active so the next frame's category shows whether the layout was stored.
    main.Ribbon()->SetActiveCategory(2);
    ASSERT_TRUE(main.IsDbOpen());
    main.close();
    EXPECT_FALSE(main.IsDbOpen());
    // A new frame restores the ribbon category the closed window left.
    CMainFrame& again = MakeFrame();
    EXPECT_EQ(again.Ribbon()->ActiveCategory(), 2);
}

TEST(AppStart, CommandLineAndRussianStandardButtons)
{
    // Both program options are read with their values, and the program goes on.
    const CAppOptions options = ParseAppOptions({"dks-rzk", "--db", "/tmp/x.sqlite", "--tour", "/tmp/pics"});
    EXPECT_FALSE(options.exitNow);
    EXPECT_EQ(options.dbPath, QStringLiteral("/tmp/x.sqlite"));
    EXPECT_EQ(options.tourDir, QStringLiteral("/tmp/pics"));
    // An unknown option ends the program with exit code 1.
    EXPECT_TRUE(ParseAppOptions({"dks-rzk", "--bogus"}).exitNow);
    EXPECT_EQ(ParseAppOptions({"dks-rzk", "--bogus"}).exitCode, 1);
    // Before the application took Qt's options only help and version end the program.
    EXPECT_FALSE(ParseAppOptions({"dks-rzk", "-platform", "offscreen", "--db", "/tmp/x.sqlite"}, true).exitNow);
    EXPECT_FALSE(ParseAppOptions({"dks-rzk", "-reverse", "-style", "fusion"}, true).exitNow);

    QTranslator translator;
    // Loads Qt's own translations into the application, so standard buttons show Russian texts.
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance(), translator));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    // Mnemonic ampersands are removed so the check holds wherever the translation puts them.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), QStringLiteral("Да"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove('&'), QStringLiteral("Нет"));
    // Removed so the Russian texts do not carry over into later tests.
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(ShellFixture, DocumentListAtTheTabRowActivatesWindows)
{
    CMainFrame& main = MakeFrame(PathIn("db.sqlite"));
    main.show();
    OpenBareDocument(main, 1, 1);
    OpenBareDocument(main, 2, 2);
    CTourContext::Settle();
    auto* button = main.findChild<QToolButton*>(QStringLiteral("mdiDocumentMenu"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    QMenu* menu = button->menu();
    // The menu is filled on aboutToShow, so the signal is emitted by hand to build it without
    // showing it.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    // Entries follow the opening order, and the last opened, active document is the checked one.
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Прибор 1"));
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    menu->actions().at(0)->trigger();
    EXPECT_EQ(main.ActiveDocument()->GetIdDev(), 1);
    // The title joins the active document's name, the program name and the database file name with
    // " - ".
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Прибор 1 - Программа управления регуляторами температуры серии RZK - db.sqlite"));
}

#ifdef DKS_APP_PATH
// The program itself with Qt's standard options: Qt takes its own, the program refuses only
// what is neither Qt's nor its own.
TEST(AppStart, QtsOwnOptionsAreLeftToQt)
{
    // Each case runs the built program with args and checks its exit code and that its output and
    // error streams contain the given texts.
    const struct
    {
        QStringList args;
        int exitCode;
        const char* out;  // in the standard output
        const char* err;  // in the error output
    } cases[] = {
        {{"-platform", "offscreen", "--version"}, 0, "dks-rzk 1.4.0.0", ""},
        {{"-reverse", "--help"}, 0, "--db <FILE>", ""},
        {{"-platform", "offscreen", "-style", "fusion", "--bogus"}, 1, "", "Unknown option 'bogus'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess app;
        app.start(QStringLiteral(DKS_APP_PATH), c.args);
        // Up to a minute for the program to start, answer and exit.
        ASSERT_TRUE(app.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(app.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(app.readAllStandardError());
        EXPECT_EQ(app.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << err.toStdString();
        // The plural "Unknown options" message must not appear, so the Qt options before --bogus
        // were not reported as unknown.
        EXPECT_FALSE(err.contains(QLatin1String("Unknown options"))) << err.toStdString();
    }
}
#endif
