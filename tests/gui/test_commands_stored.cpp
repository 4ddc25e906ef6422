// A device window reopened on a database that real reads against the simulator filled: the
// stored archive, current values and parameters are shown without the device; an archive
// read that breaks off keeps its whole records.
#include "commands_fixture.h"

#include "../export/xlsxtesttools.h"

#include "commands/commandids.h"
#include "dialogs/dlgexportparam.h"
#include "documents/archchart.h"
#include "documents/archrangebox.h"
#include "documents/archtablemodel.h"
#include "documents/dksrzkviewbase.h"
#include "documents/formviewarch.h"
#include "documents/formviewcurvarbase.h"
#include "documents/parampage.h"
#include "documents/paramview.h"
#include "sim/simfaults.h"
#include "storage/sqlitestatement.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

using namespace OpDlgTest;

namespace {

// The minutes are the literal 00 because the archive is kept by whole hours.
const QString kFormat = QStringLiteral("dd.MM.yyyy HH:00");

// Builds the expected source line from the label, the hour count and the first and last hours in
// kFormat.
QString SourceLine(const QString& what, int hours, const QDateTime& first, const QDateTime& last)
{
    return QStringLiteral("%1: %2 ч (с %3 по %4)").arg(what).arg(hours).arg(first.toString(kFormat), last.toString(kFormat));
}

} // namespace

// Fills the database from real reads against the simulator, then resets the simulator so that
// whatever a reopened window shows can only come from the database.
class StoredDeviceWindow : public CommandsFixture
{
protected:
    // The simulator with one regulator of a model, a database whose tree reaches it.
    int Prepare(int model, int address, const char* serial, const std::vector<dkssim::SFault>& faults = {})
    {
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(model, address, serial));
        config.faults = faults;
        StartSim(config);
        MakeFrameWithDb();
        const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        // The device is named by its serial and sits under a TCP network that points at the
        // simulator's port.
        return AddDevice(net, QString::fromLatin1(serial), model, address);
    }

    // Opens the device's window as the tree does.
    CDKSRZKViewBase* OpenWindow(int idDev, int model)
    {
        // The model is narrowed to uint8_t as OpenDevice takes it. Command states are refreshed so
        // that Trigger sees what the new window enables.
        CChildFrame* child = frame->OpenDevice(idDev, uint8_t(model), QStringLiteral("Котельная 1"));
        // EXPECT rather than ASSERT, so a failure is recorded and the caller still gets a null
        // view to check.
        EXPECT_NE(child, nullptr);
        frame->UpdateCommandStates();
        return child ? child->GetView() : nullptr;
    }

    // Reads the page's data from the device in a window, then closes it again.
    void ReadAndClose(int idDev, int model, const std::vector<int>& commands)
    {
        // An ASSERT in a void helper returns from the helper only; the calling test goes on
        // running after a failure.
        ASSERT_NE(OpenWindow(idDev, model), nullptr);
        for (const int command : commands) {
            ASSERT_TRUE(Trigger(command)) << command;
            ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        }
        // Closing every window makes the next OpenWindow build its pages from the database alone.
        frame->CloseAllDocuments();
    }

    // Returns what GetArchHRange returns for this model and device, filling in the first and last
    // stored hours.
    bool StoredSpan(int model, int idDev, QDateTime& first, QDateTime& last)
    {
        return frame->Database().GetArchHRange(model, idDev, first, last);
    }
};

TEST_F(StoredDeviceWindow, ArchivePageShowsTheStoredHoursOfItsRangeWithoutTheDevice)
{
    const int idDev = Prepare(3, 4, "A30004");
    ReadAndClose(idDev, 3, {ID_BUTTON_READ_ARCH_H});
    QDateTime first;
    QDateTime last;
    ASSERT_TRUE(StoredSpan(3, idDev, first, last));
    // From here on the device is gone, so any values shown must have been read from the database.
    sim.reset();  // back at the office: no device

    CDKSRZKViewBase* view = OpenWindow(idDev, 3);
    ASSERT_NE(view, nullptr);
    // Page 1 is the page that ArchPage returns below.
    view->SetActivePage(1);
    frame->UpdateCommandStates();
    CDKSRZKFormViewArchBase* page = view->ArchPage();
    CArchRangeBox* box = page->RangeBox();
    EXPECT_EQ(page->TableModel()->rowCount(), 48) << "the simulator holds two days";
    EXPECT_EQ(page->SourceLine()->text(), SourceLine(QStringLiteral("Из базы данных"), 48, first, last));
    EXPECT_EQ(box->FirstPicker()->dateTime(), first);
    // The pickers' limits must take in the whole stored span, so any stored hour can be chosen.
    EXPECT_LE(box->FirstPicker()->minimumDateTime(), first);
    EXPECT_GE(box->LastPicker()->maximumDateTime(), last);
    EXPECT_GT(page->Chart()->Series(0)->dataCount(), 0);
    EXPECT_TRUE(frame->Action(ID_FILE_SAVE_CUR)->isEnabled()) << "stored hours can be exported";

    // A narrower range shows only its hours; a hour missing from the database stays a gap.
    SQLite3::CSQLiteStatementQuery drop(frame->Database().GetDB());
    // Deletes one stored hour, two before the last, straight from the table to make a hole in the
    // range.
    ASSERT_TRUE(drop.Prepare("DELETE FROM t_rzk05_arch_h WHERE id_dev=?1 AND time_shtamp=?2;"));
    ASSERT_TRUE(drop.BindInt64(1, idDev));
    // The time stamp is bound as text in the same layout as the table's time_shtamp column.
    ASSERT_TRUE(drop.BindText(2, last.addSecs(-2 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // A DELETE returns no row, so Step is expected to report false.
    ASSERT_FALSE(drop.Step());
    drop.Finalize();
    // The last hour is set before the first, and the range becomes last - 5 h to last.
    box->LastPicker()->setDateTime(last);
    box->FirstPicker()->setDateTime(last.addSecs(-5 * 3600));
    // The range last - 5 h to last covers six hours; one of them was deleted, which leaves five
    // rows.
    EXPECT_EQ(page->TableModel()->rowCount(), 5);
    const auto line = page->Chart()->Series(0)->data();
    // The line has the five stored points plus one point at the missing hour whose value is NaN,
    // so the chart draws a break there.
    EXPECT_EQ(line->size(), 6) << "five hours and the break where one is missing";
    const double missing = double(last.addSecs(-2 * 3600).toSecsSinceEpoch());
    const auto gap = line->findBegin(missing, false);
    ASSERT_NE(gap, line->constEnd());
    EXPECT_EQ(gap->key, missing);
    EXPECT_TRUE(std::isnan(gap->value));
    // The count and the first hour come from the narrowed range, not from the whole stored span.
    EXPECT_EQ(page->SourceLine()->text(), SourceLine(QStringLiteral("Из базы данных"), 5, last.addSecs(-5 * 3600), last));

    // The export writes exactly these hours, newest first.
    const QString out = PathIn(QStringLiteral("stored.xlsx"));
    // The opener does nothing, so the export never launches a program to open the file.
    commands->SetFileOpener([](const QString&, const std::function<void()>&) {});
    frame->SetTemplatesFolder(QStringLiteral(DKS_TEST_TEMPLATES_DIR));
    // Answers the export dialog with the output path and turns off opening after saving; other
    // dialogs run for real.
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        auto* exp = dynamic_cast<CDlgExportParam*>(&dlg);
        if (!exp)
            return dlg.exec();
        exp->FileNameEdit()->setText(out);
        exp->OpenAfterSaveBox()->setChecked(false);
        exp->accept();
        return int(exp->result());
    });
    ASSERT_TRUE(Trigger(ID_FILE_SAVE_CUR));
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    // Reads the first 12 rows of the first sheet; the loop below keeps only column A cells that
    // look like an hour.
    const QJsonObject book = XlsxTest::ReadWorkbook(out, 1, 12);
    const QString sheet = book.value(QStringLiteral("sheets")).toArray().first().toString();
    const QRegularExpression hour(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:00$"));
    QStringList dates;
    for (int row = 1; row <= 12; ++row) {
        const QString cell = XlsxTest::Cell(book, sheet, QStringLiteral("A%1").arg(row)).value(QStringLiteral("v")).toString();
        if (hour.match(cell).hasMatch())
            dates << cell;
    }
    QStringList expected;
    // Hours back from the last one: 0, 1, 3, 4 and 5. Hour 2 was deleted, so it has no row. The
    // export prints a two-digit year, unlike kFormat.
    for (const int back : {0, 1, 3, 4, 5})
        expected << last.addSecs(-back * 3600).toString(QStringLiteral("dd.MM.yy HH:00"));
    EXPECT_EQ(dates, expected);

    // A range with no stored hour shows nothing and offers no export.
    box->FirstPicker()->setDateTime(first.addSecs(-5 * 3600));
    box->LastPicker()->setDateTime(first.addSecs(-3600));
    frame->UpdateCommandStates();
    EXPECT_EQ(page->TableModel()->rowCount(), 0);
    EXPECT_TRUE(page->SourceLine()->text().isEmpty());
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE_CUR)->isEnabled());
}

TEST_F(StoredDeviceWindow, CurrentValuesOpenFromTheDatabaseMarkedAsStored)
{
    const int idDev = Prepare(3, 4, "A30004");
    CDKSRZKViewBase* view = OpenWindow(idDev, 3);
    ASSERT_NE(view, nullptr);
    // isVisibleTo checks the mark against the page itself, so the result does not depend on
    // whether the window is on screen.
    EXPECT_FALSE(view->CurVarPage()->StoredMark()->isVisibleTo(view->CurVarPage())) << "nothing stored yet";
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR));
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    std::map<int, QString> read;
    // Records each value control's text after a live read, to compare with the text shown later
    // from the database.
    for (const int control : view->CurVarPage()->ValueControls())
        read[control] = view->CurVarPage()->ValueText(control);
    frame->CloseAllDocuments();
    sim.reset();

    view = OpenWindow(idDev, 3);
    ASSERT_NE(view, nullptr);
    const CDKSRZKFormViewCurVarBase* page = view->CurVarPage();
    // Reopened without the device, the page marks its values as stored.
    EXPECT_TRUE(page->StoredMark()->isVisibleTo(page));
    EXPECT_EQ(page->StoredMark()->text(), QStringLiteral("из базы данных"));
    for (const auto& [control, text] : read)
        EXPECT_EQ(page->ValueText(control), text) << "control " << control;
}

TEST_F(StoredDeviceWindow, ParameterPagesAreReadOnlyUntilReadInThisWindow)
{
    const int idDev = Prepare(1, 2, "A10002");
    // Reads the parameters once against the simulator so that they land in the database; the
    // window is closed afterwards.
    ReadAndClose(idDev, 1, {ID_BUTTON_READ_PARAM});

    CDKSRZKViewBase* view = OpenWindow(idDev, 1);
    ASSERT_NE(view, nullptr);
    // Page 2 is the parameter page that ParamPage returns.
    view->SetActivePage(2);
    CDKSRZKFormViewParam* page = view->ParamPage();
    ASSERT_TRUE(page->IsStored());
    EXPECT_TRUE(page->StoredNote()->isVisibleTo(page));
    // The note gives the date and time the stored settings were saved and tells the user to read
    // from the device before changing them.
    const QRegularExpression note(QStringLiteral("^Настройки из базы данных от \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d; "
                                                 "считайте параметры из прибора, чтобы изменить их$"));
    EXPECT_TRUE(note.match(page->StoredNote()->text()).hasMatch()) << page->StoredNote()->text().toStdString();
    const QList<CParamPage*> pages = page->findChildren<CParamPage*>();
    ASSERT_FALSE(pages.isEmpty());
    // Each child parameter page is disabled while the settings come from the database.
    for (const CParamPage* p : pages)
        EXPECT_FALSE(p->isEnabled());
    EXPECT_FALSE(page->BuildGroup(PARAM_GROUP_CONT).isEmpty()) << "the stored loop group is shown";
    frame->UpdateCommandStates();
    // Writing stays disabled, so stored settings cannot be sent back to the device.
    EXPECT_FALSE(frame->Action(ID_BUTTON_WRITE_CUR)->isEnabled());

    // A read in this window replaces the stored settings and unlocks every page.
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_PARAM));
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_FALSE(page->IsStored());
    EXPECT_FALSE(page->StoredNote()->isVisibleTo(page));
    for (const CParamPage* p : pages)
        EXPECT_TRUE(p->isEnabled());
}

TEST_F(StoredDeviceWindow, BrokenArchiveReadKeepsItsWholeRecords)
{
    dkssim::SFault drop;
    std::string error;
    // A fault on archive requests to the device at address 4 that drops the connection after three
    // of them, so the read breaks off partway.
    ASSERT_TRUE(dkssim::ParseFault("address=4,request=arch,fault=drop,after=3", drop, error)) << error;
    const int idDev = Prepare(3, 4, "A30004", {drop});
    CDKSRZKViewBase* view = OpenWindow(idDev, 3);
    ASSERT_NE(view, nullptr);
    view->SetActivePage(1);
    QDateTime start;
    int wanted = 0;
    // Fills the start and the number of hours the read will ask for; wanted must show up as the
    // second number in the kept message.
    view->GetArchRange(start, wanted);
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));

    // The first box reports the break and the second reports how many hours were kept.
    ASSERT_EQ(boxes.size(), 2u) << "the break, then what was kept";
    const QRegularExpression kept(QStringLiteral("^Сохранено (\\d+) ч из (\\d+)\\.$"));
    const QRegularExpressionMatch m = kept.match(boxes[1].text);
    ASSERT_TRUE(m.hasMatch()) << boxes[1].text.toStdString();
    const int hours = m.captured(1).toInt();
    EXPECT_EQ(m.captured(2).toInt(), wanted);
    EXPECT_GT(hours, 0);
    // The simulator holds two days, so a read that broke off keeps fewer than 48 hours.
    EXPECT_LT(hours, 48);

    // Exactly those hours are stored and shown: the newest ones, each whole and checked.
    QDateTime first;
    QDateTime last;
    ASSERT_TRUE(StoredSpan(3, idDev, first, last));
    // The stored hours are contiguous: with first at 10:00 and last at 14:00 the span is 4 h, plus
    // 1 gives 5 hours, which must equal the kept count.
    EXPECT_EQ(first.secsTo(last) / 3600 + 1, hours);
    EXPECT_EQ(view->ArchPage()->TableModel()->rowCount(), hours);
    EXPECT_EQ(view->ArchPage()->SourceLine()->text(), SourceLine(QStringLiteral("Считано из прибора"), hours, first, last));
}
