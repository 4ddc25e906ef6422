// The tab view of a device window: pages, what it tells the main window's commands, the
// parameters refresh on hint 2, the "Редактировать" menu and printing of the active page.
#include "documents_fixture.h"
#include "documents_param_sets.h"

#include "commands/commandids.h"
#include "documents/archtableview.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarch.h"
#include "documents/formviewcurvar.h"
#include "documents/formviewparam.h"
#include "documents/parampage.h"
#include "documents/tabviews.h"
#include "operations/paramgroups.h"
#include "widgets/editreal.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

#include <memory>

namespace {

// Runs two passes of the event loop, so that events posted while the first pass runs, such as
// queued change signals from an edited field, are also handled before the test checks their
// effect.
void DrainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Builds a document for one device type and the tab view that shows it, in a fixed order: the
// device is set before OnNewDocument, and the view is made only once the document is ready.
struct SView
{
    explicit SView(int type)
    {
        doc = CreateDeviceDocument(type);
        doc->SetDevice(uint8_t(type), 11, QStringLiteral("device"));
        doc->OnNewDocument();
        view.reset(CreateTabView(type, doc));
        // Making the view the document's Qt parent ties their lifetimes: when the unique_ptr
        // deletes the view, Qt deletes the document with it, so doc must not be used after the
        // view is gone.
        doc->setParent(view.get());
        // A fixed size gives the pages a layout to render and print even before the view is shown.
        view->resize(900, 640);
    }
    // Not owned here; the view owns it through the parent link set in the constructor.
    CDKSRZKDocBase* doc = nullptr;
    std::unique_ptr<CDKSRZKViewBase> view;
};

// Returns the first action of the menu whose text equals text exactly, mnemonic ampersands
// included, or nullptr when none matches.
QAction* MenuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(DocView, ActivePageFollowsSetActivePageThroughTheLowByte)
{
    SView v(DEV_RZK04M_32);
    int changed = 0;
    // Counts every CommandStateChanged emission; the check below asks for at least one, not
    // exactly one.
    QObject::connect(v.view.get(), &CDKSRZKViewBase::CommandStateChanged, [&] { ++changed; });
    // A new view starts on the current-values page.
    EXPECT_EQ(v.view->GetActivePage(), CDKSRZKViewBase::PAGE_CUR_VAL);
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_PARAM);
    EXPECT_EQ(v.view->GetActivePage(), CDKSRZKViewBase::PAGE_PARAM);
    EXPECT_EQ(v.view->currentWidget(), v.view->ParamPage());
    EXPECT_GE(changed, 1);
    // Only the low byte picks the page: 0x300 leaves 0, which lands on the current-values page,
    // and 0x102 leaves 2, the parameters page.
    v.view->SetActivePage(0x300);
    EXPECT_EQ(v.view->GetActivePage(), CDKSRZKViewBase::PAGE_CUR_VAL);
    v.view->SetActivePage(0x102);
    EXPECT_EQ(v.view->GetActivePage(), CDKSRZKViewBase::PAGE_PARAM);
    v.view->SetActivePage(7);  // no such page: nothing moves
    EXPECT_EQ(v.view->GetActivePage(), CDKSRZKViewBase::PAGE_PARAM);
}

TEST(DocView, ExportNeedsTheArchivePageActiveAndHoursShown)
{
    SView v(DEV_RZK04M_03);
    EXPECT_FALSE(v.view->CanExport());
    // An empty archive block followed by the archive hint: the page is refreshed but has no hours,
    // so export stays off even with the archive page active.
    v.doc->SetArchH(CRZKDataItemArchBlock{});
    v.doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_ARCH_H);
    EXPECT_FALSE(v.view->CanExport()) << "a read of no hours shows nothing to export";
    v.doc->SetArchH(ArchBlockFrom(QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 2));
    v.doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    // With two hours shown, export still needs the archive page itself; pages 0 and 2 leave it
    // off.
    for (int page : {0, 2}) {
        v.view->SetActivePage(page);
        EXPECT_FALSE(v.view->CanExport()) << page;
    }
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_ARCH_H);
    EXPECT_TRUE(v.view->CanExport());

    // A second device type whose document never received archive data keeps export off on its
    // archive page.
    SView fresh(DEV_RZK05M_32);
    fresh.view->SetActivePage(CDKSRZKViewBase::PAGE_ARCH_H);
    EXPECT_FALSE(fresh.view->CanExport());
}

TEST(DocView, ArchiveRangeComesFromTheArchivePage)
{
    SView v(DEV_RZK04M_03);
    QDateTime fromView;
    int hoursView = 0;
    v.view->GetArchRange(fromView, hoursView);
    QDateTime fromPage;
    // Starts at -1 so that the equality checks prove the page wrote the count rather than both
    // sides keeping a default.
    int hoursPage = -1;
    v.view->ArchPage()->GetArchRange(fromPage, hoursPage);
    EXPECT_EQ(fromView, fromPage);
    EXPECT_EQ(hoursView, hoursPage);
    // For a fresh document the range spans the type's whole archive capacity in hours.
    EXPECT_EQ(hoursView, int(GetArchCapacity(DEV_RZK04M_03)));
}

TEST(DocView, ArchiveRangeStaysAsGivenWithoutAnArchivePage)
{
    // A view with no parent and no pages has no archive page, so GetArchRange leaves both outputs
    // exactly as passed in.
    CDKSRZKViewBase bare(nullptr);
    const QDateTime given(QDate(2020, 1, 2), QTime(3, 0));
    QDateTime start = given;
    int hours = 42;
    bare.GetArchRange(start, hours);
    EXPECT_EQ(start, given);
    EXPECT_EQ(hours, 42);
}

TEST(DocView, Hint2RefreshesTheParametersAndWritingNeedsTheirPageWithChanges)
{
    SView v(DEV_RZK04M_32);
    v.view->show();
    CDKSRZKFormViewParam* params = v.view->ParamPage();
    const QString before = params->ReadTimeLabel()->text();
    // Stores a parameter read stamped with a known time, then sends the parameters hint so the
    // page refreshes its read-time label from it.
    v.doc->SetParamGroups(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch(), PlainSet(DEV_RZK04M_32));
    v.doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    EXPECT_NE(params->ReadTimeLabel()->text(), before);
    // A refresh from the document leaves no pending edits.
    EXPECT_FALSE(params->HasChanges());

    int changed = 0;
    QObject::connect(v.view.get(), &CDKSRZKViewBase::CommandStateChanged, [&] { ++changed; });
    params->OuterSheet()->setCurrentIndex(1);
    CEditReal* setPoint = params->SystemPage(0, QStringLiteral("Контур"))->Edit(1099);
    ASSERT_NE(setPoint, nullptr);
    setPoint->setText(QStringLiteral("65"));
    // Lets the edit's change notifications reach the page and the view before HasChanges and the
    // signal count are checked.
    DrainEvents();
    ASSERT_TRUE(params->HasChanges());
    EXPECT_GE(changed, 1);
    // Writing needs both pending changes and the parameters page active; the first holds here, the
    // second not yet.
    EXPECT_FALSE(v.view->CanWriteParam());  // the current data page is active
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_PARAM);
    EXPECT_TRUE(v.view->CanWriteParam());
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_CUR_VAL);
    EXPECT_FALSE(v.view->CanWriteParam());

    // A new read replaces what was typed.
    v.doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    // The same hint again reloads from the document, dropping the typed 65.
    EXPECT_FALSE(params->HasChanges());
}

TEST(DocView, EditMenuActsOnTheFocusedWidget)
{
    SView v(DEV_RZK04M_32);
    v.view->show();
    v.view->activateWindow();
    QDeadlineTimer deadline(5000);
    // Waits up to five seconds for the view to become the active window, since keyboard focus, and
    // so hasFocus and the focus-based edit actions, need an active window.
    while (QApplication::activeWindow() != v.view.get() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(QApplication::activeWindow(), v.view.get());
    v.doc->SetParamGroups(1'780'000'000, PlainSet(DEV_RZK04M_32));
    v.doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    v.view->SetActivePage(CDKSRZKViewBase::PAGE_PARAM);
    v.view->ParamPage()->OuterSheet()->setCurrentIndex(1);
    CEditReal* edit = v.view->ParamPage()->SystemPage(0, QStringLiteral("Контур"))->Edit(1099);
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("61"));
    edit->setFocus();
    DrainEvents();
    ASSERT_TRUE(edit->hasFocus());

    // Built without a parent and owned by the unique_ptr, so it is deleted at the end of the test.
    std::unique_ptr<QMenu> menu(v.view->CreateEditMenu(nullptr));
    EXPECT_EQ(menu->title(), QStringLiteral("Редактировать"));
    ASSERT_EQ(menu->actions().size(), 3);
    // Each action works on the edit's selection, so the text is selected before each trigger.
    edit->selectAll();
    MenuAction(menu.get(), QStringLiteral("Копировать"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("61"));

    // Pasting over the selected 61 replaces it with the clipboard's 72.
    QApplication::clipboard()->setText(QStringLiteral("72"));
    edit->selectAll();
    MenuAction(menu.get(), QStringLiteral("Вставить"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("72"));

    edit->selectAll();
    // Cutting the selected 72 empties the edit and leaves 72 on the clipboard.
    MenuAction(menu.get(), QStringLiteral("Вырезать"))->trigger();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("72"));
}

TEST(DocView, ARightClickShowsTheEditMenu)
{
    SView v(DEV_RZK05M_03);
    v.view->show();
    DrainEvents();
    QWidget* target = v.view->CurVarPage()->ValueLabel(1024);
    // A mouse context-menu event at local point (2, 2) of the label ValueLabel returns for 1024,
    // with the matching global point, as a right click would produce.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(target, &event);
    // The menu is still the active popup after the synchronous sendEvent returns, so it was shown
    // without blocking.
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("Редактировать"));
    // Closing it keeps the popup from outliving the view at the end of the test.
    popup->close();
}

// The active page goes to paper; a filled page prints more than a blank one.
TEST(DocView, PrintsTheActivePage)
{
    // Each PDF is written into a temporary folder that is removed with the test.
    QTemporaryDir dir;
    // Prints the view's active page to a PDF file, checks that the call succeeded and that the
    // file starts with the PDF header, and returns the file size in bytes.
    auto print = [&](CDKSRZKViewBase& view, const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        EXPECT_TRUE(view.PrintActivePage(printer));
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        return bytes.size();
    };
    SView v(DEV_RZK05M_03);
    v.view->show();
    DrainEvents();
    const qint64 filled = print(*v.view, QStringLiteral("page0.pdf"));

    // The baseline: a view whose only tab is an empty QWidget, shown at the same size as the
    // filled one.
    CDKSRZKViewBase blank(nullptr);
    blank.resize(900, 640);
    blank.addTab(new QWidget, QStringLiteral("x"));
    blank.show();
    DrainEvents();
    // The filled page must add more than 2000 bytes over the blank one, so an empty printout of
    // the filled view fails here.
    EXPECT_GT(filled, print(blank, QStringLiteral("blank.pdf")) + 2000);
}

TEST_F(DocFixture, QuickPrintGoesThroughTheActiveWindowsView)
{
    // With a default printer the command would send the page there without the print dialog that
    // the hook below redirects, so the test is skipped.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed; the quick print would use it";
    MakeFrameWithDb();
    // No document is open yet, so quick print is disabled.
    EXPECT_FALSE(frame->Action(ID_FILE_PRINT_DIRECT)->isEnabled());
    ASSERT_TRUE(OpenFromTree(AddDevice(DEV_RZK04M_03, 1)));
    ASSERT_TRUE(frame->Action(ID_FILE_PRINT_DIRECT)->isEnabled());
    const QString pdf = PathIn(QStringLiteral("quick.pdf"));
    int dialogs = 0;
    // Runs in place of every modal dialog: any non-print dialog is rejected, and the print dialog
    // is pointed at a PDF file and accepted.
    frame->DialogRunner().SetHook([&](QDialog& dialog) {
        ++dialogs;
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    frame->Action(ID_FILE_PRINT_DIRECT)->trigger();
    // Exactly one dialog, the print dialog, and a non-empty PDF show the command reached the
    // active view's printing.
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// The ribbon's "Копировать" and the edit menu copy the archive table's selection as the table
// itself does: the header line and the selected cells.
TEST_F(DocFixture, CopyCommandsCopyTheArchiveSelection)
{
    MakeFrameWithDb();
    frame->show();
    frame->activateWindow();
    // Waits for the frame to be the active window, since the copy command and the edit menu act on
    // the focused widget.
    QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != frame.get() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(OpenFromTree(AddDevice(DEV_RZK04M_03, 1)));
    CDKSRZKViewBase* view = frame->ActiveView();
    CDKSRZKDocBase* doc = frame->ActiveDocument();
    doc->SetArchH(ArchBlockFrom(QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 3));
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    view->SetActivePage(CDKSRZKViewBase::PAGE_ARCH_H);
    CArchTableView* table = view->ArchPage()->Table();
    // Three hours were stored, so the table has three rows.
    ASSERT_EQ(table->model()->rowCount(), 3);
    table->setFocus();
    // Selects the first two cells of row 1, giving a selection that spans two columns.
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select);
    table->selectionModel()->select(table->model()->index(1, 1), QItemSelectionModel::Select);
    DrainEvents();
    const QString expected = table->SelectionText();
    // Two cells mean the table's own text joins them with a tab; the later checks compare against
    // this text.
    ASSERT_TRUE(expected.contains(QLatin1Char('\t')));

    // Cleared before each copy so that text left from an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(frame->Action(ID_EDIT_COPY)->isEnabled());
    frame->Action(ID_EDIT_COPY)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    QApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu(view->CreateEditMenu(nullptr));
    MenuAction(menu.get(), QStringLiteral("Копировать"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}
