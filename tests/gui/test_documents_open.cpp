// Opening device windows from the tree: one window per device, its title, the stored archive
// span, three pages; closing and another database.
#include "documents_fixture.h"

#include "documents/archtablemodel.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarchmodels.h"
#include "documents/formviewcurvar.h"
#include "documents/formviewparam.h"
#include "documents/tabviews.h"
#include "operations/devicecommands.h"

#include <QApplication>
#include <QDateTime>
#include <QMdiArea>
#include <QPointer>


TEST_F(DocFixture, OpeningADeviceTwiceGivesOneWindow)
{
    // Two devices of different models are added so the test can tell their windows apart.
    MakeFrameWithDb();
    const int first = AddDevice(DEV_RZK05M_03, 5);
    const int second = AddDevice(DEV_RZK04M_03, 12);

    ASSERT_TRUE(OpenFromTree(first));
    ASSERT_EQ(frame->ChildFrames().size(), 1);
    CChildFrame* window = frame->ChildFrames().first();
    EXPECT_EQ(window->windowTitle(), TreeText(first));
    EXPECT_EQ(window->GetDocument()->GetDevName(), TreeText(first));
    EXPECT_EQ(window->GetDocument()->GetIdDev(), first);
    EXPECT_EQ(window->GetDocument()->GetTypeDev(), DEV_RZK05M_03);

    ASSERT_TRUE(OpenFromTree(second));
    ASSERT_EQ(frame->ChildFrames().size(), 2);
    EXPECT_EQ(frame->ActiveDocument()->GetIdDev(), second);

    // Opening the first device again adds no window and brings its existing window to the front.
    ASSERT_TRUE(OpenFromTree(first));
    EXPECT_EQ(frame->ChildFrames().size(), 2);
    EXPECT_EQ(frame->ActiveChildFrame(), window);
}

TEST_F(DocFixture, OpenCommandNeedsADeviceItem)
{
    MakeFrameWithDb();
    AddDevice(DEV_RZK05M_03, 1);
    // The item selected is the one found for idNet, not a device item, so action 32815 stays
    // disabled and no window opens.
    Pane()->Tree()->setCurrentItem(Pane()->Tree()->FindTreeItem(1, idNet));
    EXPECT_FALSE(Pane()->Action(32815)->isEnabled());
    EXPECT_TRUE(frame->ChildFrames().isEmpty());
}

TEST_F(DocFixture, EveryModelOpensWithItsPagesEmpty)
{
    MakeFrameWithDb();
    for (int type = 1; type <= 7; ++type) {
        // Each model type from 1 to 7 is added with its type as both the model and the number.
        const int id = AddDevice(type, type);
        CChildFrame* window = frame->OpenDevice(id, uint8_t(type), QStringLiteral("m%1").arg(type));
        ASSERT_NE(window, nullptr);
        CDKSRZKViewBase* view = window->GetView();
        // Every model gets exactly three tabs, in the order current data, archive and parameters,
        // each with its Russian title.
        ASSERT_EQ(view->count(), 3);
        const QWidget* pages[] = {view->CurVarPage(), view->ArchPage(), view->ParamPage()};
        const char* labels[] = {"Текущие данные", "Часовые архивы", "Параметры"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(pages[i], nullptr) << "model " << type << " page " << i;
            EXPECT_EQ(view->indexOf(pages[i]), i);
            EXPECT_EQ(view->tabText(i), QString::fromUtf8(labels[i]));
        }
        EXPECT_EQ(view->ArchPage()->TableModel()->rowCount(), 0);
        EXPECT_EQ(view->tabPosition(), QTabWidget::North);
        EXPECT_EQ(view->GetActivePage(), CDKSRZKViewBase::PAGE_CUR_VAL);
        for (int control : view->CurVarPage()->ValueControls())
            EXPECT_TRUE(view->CurVarPage()->ValueText(control).isEmpty()) << "model " << type << " " << control;
        EXPECT_FALSE(view->ParamPage()->HasChanges());
        EXPECT_EQ(view->ParamPage()->GetTypeDev(), type);
        // A device with no stored archive rows leaves the stored span unknown.
        EXPECT_FALSE(window->GetDocument()->IsStoredSpanKnown());
    }
}

TEST_F(DocFixture, Model6ShowsTheCurrentDataPageOfModel1AndItsOwnParameters)
{
    CDKSRZKDocBase* doc = CreateDeviceDocument(DEV_RZK04P_03);
    doc->SetDevice(DEV_RZK04P_03, 3, QStringLiteral("m6"));
    std::unique_ptr<CDKSRZKViewBase> view(CreateTabView(DEV_RZK04P_03, doc));
    // Parenting the document to the view ties its lifetime to the view owned by unique_ptr.
    doc->setParent(view.get());
    // Model 6 reuses the current-data and archive page classes of the 04 model, with its own
    // parameter and tab classes.
    EXPECT_NE(qobject_cast<CDKSRZK04FormViewCurVar*>(view->CurVarPage()), nullptr);
    EXPECT_NE(qobject_cast<CDKSRZK04FormViewArchH*>(view->ArchPage()), nullptr);
    EXPECT_NE(qobject_cast<CDKSRZK04PFormViewParam*>(view->ParamPage()), nullptr);
    EXPECT_NE(qobject_cast<CDKSRZK04PTabView*>(view.get()), nullptr);
}

TEST_F(DocFixture, TheStoredArchiveSpanComesFromTheDatabase)
{
    MakeFrameWithDb();
    const int stored = AddDevice(DEV_RZK04M_03, 1);
    const int none = AddDevice(DEV_RZK04M_03, 2);
    const QDateTime first(QDate(2026, 3, 1), QTime(22, 0));
    // Five hourly rows starting at 22:00 put the last stored hour 4 hours later, at 02:00 the next
    // day.
    ASSERT_TRUE(StoreArchBlock(frame->Database(), stored, ArchBlockFrom(first, 5)));

    ASSERT_TRUE(OpenFromTree(stored));
    const CDKSRZKDocBase* doc = frame->ActiveDocument();
    ASSERT_TRUE(doc->IsStoredSpanKnown());
    EXPECT_EQ(doc->GetStoredFirstHour(), first.toSecsSinceEpoch());
    EXPECT_EQ(doc->GetStoredLastHour(), first.addSecs(4 * 3600).toSecsSinceEpoch());
    // Stored rows only give the span; after opening, neither archive nor current values count as
    // present.
    EXPECT_FALSE(doc->IsArchPresent());
    EXPECT_FALSE(doc->IsCurValPresent());

    ASSERT_TRUE(OpenFromTree(none));
    EXPECT_FALSE(frame->ActiveDocument()->IsStoredSpanKnown());
}

// A new window shows no archive, yet its archive page proposes to read only the hours after
// those stored, up to the last whole hour; a device without stored hours gets the capacity.
TEST_F(DocFixture, TheArchivePageProposesItsRangeFromTheStoredRowsOnOpening)
{
    MakeFrameWithDb();
    const int stored = AddDevice(DEV_RZK04M_03, 1);
    const int none = AddDevice(DEV_RZK04M_03, 2);
    const QDateTime now = QDateTime::currentDateTime();
    // This is the start of the current hour; the stored rows end 10 hours before it, and five rows
    // reach back 4 more hours.
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    const QDateTime storedLast = hour.addSecs(-10 * 3600);
    ASSERT_TRUE(StoreArchBlock(frame->Database(), stored, ArchBlockFrom(storedLast.addSecs(-4 * 3600), 5)));

    QDateTime last;
    int hours = 0;
    ASSERT_TRUE(OpenFromTree(stored));
    frame->ActiveView()->GetArchRange(last, hours);
    EXPECT_EQ(frame->ActiveView()->ArchPage()->TableModel()->rowCount(), 5) << "the stored hours are shown";
    ASSERT_TRUE(last.isValid());
    // The proposal runs from the first hour after storedLast up to last, inclusive. If last equals
    // hour, that gives 9 + 1 = 10 hours; the bound of 12 also allows last to be an earlier whole
    // hour.
    EXPECT_EQ(hours, int((last.toSecsSinceEpoch() - storedLast.addSecs(3600).toSecsSinceEpoch()) / 3600 + 1));
    EXPECT_LT(hours, 12);

    ASSERT_TRUE(OpenFromTree(none));
    frame->ActiveView()->GetArchRange(last, hours);
    // Without stored rows the page proposes the model's full archive capacity.
    EXPECT_EQ(hours, int(GetArchCapacity(DEV_RZK04M_03)));
}

TEST_F(DocFixture, ClosingAWindowNeverAsks)
{
    MakeFrameWithDb();
    const int id = AddDevice(DEV_RZK05M_32, 4);
    ASSERT_TRUE(OpenFromTree(id));
    CDKSRZKDocBase* doc = frame->ActiveDocument();
    // Current values are loaded so the window has data to lose when it closes, yet it must still
    // close without asking.
    doc->SetCurVal(1'780'000'000, 1'780'000'000, QByteArray(64, '\x01'));
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    QPointer<CChildFrame> window = frame->ActiveChildFrame();
    EXPECT_TRUE(window->close());
    // Closing only schedules deletion; sending the deferred-delete events carries it out, so the
    // QPointer becomes null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Nothing is recorded in the fixture's boxes, so closing put up no message.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(frame->ChildFrames().isEmpty());
    // Opened again, the device starts empty.
    ASSERT_TRUE(OpenFromTree(id));
    // A reopened window starts empty; current values do not survive closing.
    EXPECT_FALSE(frame->ActiveDocument()->IsCurValPresent());
}

TEST_F(DocFixture, AnotherDatabaseClosesEveryDeviceWindow)
{
    MakeFrameWithDb();
    ASSERT_TRUE(OpenFromTree(AddDevice(DEV_RZK04M_03, 1)));
    ASSERT_TRUE(OpenFromTree(AddDevice(DEV_RZK17M_32, 2)));
    ASSERT_EQ(frame->ChildFrames().size(), 2);
    // Switching to another database file closes every device window, and no message appears.
    ASSERT_TRUE(frame->OpenDatabase(PathIn(QStringLiteral("other.sqlite"))));
    EXPECT_TRUE(frame->ChildFrames().isEmpty());
    EXPECT_TRUE(boxes.empty());
}
