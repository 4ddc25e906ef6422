// The date and time input and the export windows.
#include "dialogs/dlgdatetimeinput.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "dialogs_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace OpDlgTest;

namespace {

TEST(OpDlgDateTime, PickerFollowsTheClockUntilTheUserChangesIt)
{
    // now is the fake clock's time; the clock lambda captures it by reference, so each change is
    // seen by the next Tick.
    int64_t now = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0)).toSecsSinceEpoch();
    CDlgDateTimeInput dlg;
    // The dialog reads its time from this callable instead of the system clock, which makes Tick
    // deterministic.
    dlg.SetClock([&] { return now; });
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ввод даты и времени"));
    EXPECT_EQ(dlg.Picker()->displayFormat(), QStringLiteral("HH:mm:ss dd.MM.yyyy"));
    // The clock button is disabled while the picker follows the clock, since there is nothing to
    // return to.
    EXPECT_FALSE(dlg.ClockButton()->isEnabled());
    EXPECT_TRUE(dlg.IsFollowingClock());

    // Tick copies the clock into the picker only while following; one second later the picker
    // moves with it.
    dlg.Tick();
    EXPECT_EQ(dlg.Picker()->dateTime().toSecsSinceEpoch(), now);
    now += 1;
    dlg.Tick();
    EXPECT_EQ(dlg.Picker()->dateTime().toSecsSinceEpoch(), now);
    EXPECT_FALSE(dlg.ClockButton()->isEnabled()) << "the clock's own ticks are no user change";

    const QDateTime own(QDate(2024, 12, 31), QTime(23, 59, 0));
    // A value set from outside the dialog's own ticks counts as the user's: following stops and
    // the clock button becomes usable.
    dlg.Picker()->setDateTime(own);
    EXPECT_FALSE(dlg.IsFollowingClock());
    EXPECT_TRUE(dlg.ClockButton()->isEnabled());
    now += 5;
    // Five seconds later the picker keeps the user's value.
    dlg.Tick();
    EXPECT_EQ(dlg.Picker()->dateTime(), own);

    // accept takes the picker's value; IsOwnTime tells it was the user's, not the clock's.
    dlg.accept();
    EXPECT_EQ(dlg.GetChosenTime(), own.toSecsSinceEpoch());
    EXPECT_TRUE(dlg.IsOwnTime());
}

TEST(OpDlgDateTime, ClockButtonReturnsToTheComputersTime)
{
    int64_t now = QDateTime(QDate(2025, 6, 1), QTime(8, 30, 0)).toSecsSinceEpoch();
    CDlgDateTimeInput dlg;
    dlg.SetClock([&] { return now; });
    // Leaving the clock first is needed, otherwise the button would be disabled and the click
    // would do nothing.
    dlg.Picker()->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    ASSERT_TRUE(dlg.ClockButton()->isEnabled());
    // The click sets the picker to the clock's time at once, without waiting for a Tick.
    dlg.ClockButton()->click();
    EXPECT_FALSE(dlg.ClockButton()->isEnabled());
    EXPECT_TRUE(dlg.IsFollowingClock());
    EXPECT_EQ(dlg.Picker()->dateTime().toSecsSinceEpoch(), now);
    dlg.accept();
    // After returning to the clock, the accepted time counts as the computer's, not the user's.
    EXPECT_FALSE(dlg.IsOwnTime());
    EXPECT_EQ(dlg.GetChosenTime(), now);
}

// A template folder with a "list.txt" of its own.
struct STemplateDir
{
    // The bytes go into list.txt unchanged, so line endings and encoding are exactly those of the
    // test; the folder and file are removed with the object.
    explicit STemplateDir(const QByteArray& list)
    {
        QFile f(dir.filePath(QStringLiteral("list.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    QString Path() const { return dir.path(); }
    QTemporaryDir dir;
};

class OpDlgExport : public ::testing::Test
{
protected:
    // Clearing before and after each test keeps stored values from one test reaching another.
    void SetUp() override { settings.clear(); }
    void TearDown() override { settings.clear(); }
    QSettings settings{QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK")};
};

TEST_F(OpDlgExport, ListOfTheModelLastReportAndExtensions)
{
    // Fields are split by '|': model, file stem, template extension, output extension, report
    // name. The model is matched without case, a leading '#' drops a line, and a line with four
    // fields is dropped, leaving two reports for type 4.
    STemplateDir t("RZK-04M|a|xlsx|xlsx|Сутки\r\n"
                   "rzk-05m-32|b|.xltx|xlsm|Неделя (05M-32)\r\n"
                   "RZK-05M-32|c|xlsx|xlsx|Месяц\r\n"
                   "#RZK-05M-32|d|xlsx|xlsx|Закомментирован\r\n"
                   "RZK-05M-32|e|xlsx|Четыре поля\r\n");
    // A stored index of 7 is beyond the two reports; the dialog falls back to the last one.
    settings.setValue(QStringLiteral("ParamExp/NumLastReport"), 7);
    settings.setValue(QStringLiteral("ParamExp/OpenAfterSave"), 1);
    // The last argument is the output name without extension; the dialog appends the extension of
    // the chosen report's fourth field.
    CDlgExportParam dlg(settings, 4, true, t.Path(), QStringLiteral("/tmp/Котельная_1_2025-03-01"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Экспорт считанных данных"));
    ASSERT_EQ(dlg.ReportList()->count(), 2);
    EXPECT_EQ(dlg.ReportList()->itemText(0), QStringLiteral("Неделя (05M-32)"));
    EXPECT_EQ(dlg.ReportList()->currentIndex(), 1) << "an index past the end selects the last report";
    EXPECT_EQ(dlg.FileNameEdit()->text(), QStringLiteral("/tmp/Котельная_1_2025-03-01.xlsx"));
    EXPECT_FALSE(dlg.CurrentBox()->isEnabled());
    EXPECT_TRUE(dlg.ArchiveBox()->isEnabled());
    EXPECT_TRUE(dlg.OpenAfterSaveBox()->isChecked());

    // Choosing the first report changes only the extension, here to xlsm.
    dlg.ReportList()->setCurrentIndex(0);
    EXPECT_EQ(dlg.FileNameEdit()->text(), QStringLiteral("/tmp/Котельная_1_2025-03-01.xlsm"));

    dlg.OpenAfterSaveBox()->setChecked(false);
    // Write accepts the dialog, builds the request and stores the report index and the check box
    // state back to settings.
    dlg.WriteButton()->click();
    ASSERT_TRUE(dlg.GetRequest().has_value());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Stem plus extension gives the template file; the leading dot in ".xltx" is not doubled.
    EXPECT_EQ(dlg.GetRequest()->templatePath, QDir(t.Path()).filePath(QStringLiteral("b.xltx")));
    EXPECT_EQ(dlg.GetRequest()->outputPath, QStringLiteral("/tmp/Котельная_1_2025-03-01.xlsm"));
    EXPECT_FALSE(dlg.GetRequest()->openAfterSave);
    EXPECT_EQ(settings.value(QStringLiteral("ParamExp/NumLastReport")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("ParamExp/OpenAfterSave")).toInt(), 0);
}

TEST_F(OpDlgExport, NoReportOrNoArchiveLeavesWriteDisabled)
{
    QTemporaryDir empty;
    // An empty folder has no list.txt, so no report is found; the name still gets the default xlsx
    // extension.
    CDlgExportParam dlg(settings, 1, true, empty.path(), QStringLiteral("Котельная_1_2025-03-01"));
    EXPECT_EQ(dlg.ReportList()->count(), 0);
    EXPECT_FALSE(dlg.ReportList()->isEnabled());
    EXPECT_EQ(dlg.FileNameEdit()->text(), QStringLiteral("Котельная_1_2025-03-01.xlsx"));
    EXPECT_FALSE(dlg.WriteButton()->isEnabled());
    // Accepting without Write builds no request.
    dlg.accept();
    EXPECT_FALSE(dlg.GetRequest().has_value());

    // Another folder with a report of the model brings the list and the button.
    STemplateDir t("RZK-04M|a|xlsx|xlsx|Сутки\r\n");
    // Choosing a folder reloads the list; the folder is stored under Options/DirTmpl by the time
    // Write has been done.
    dlg.ChooseTemplateDir(t.Path());
    EXPECT_EQ(dlg.ReportList()->count(), 1);
    EXPECT_TRUE(dlg.ReportList()->isEnabled());
    EXPECT_TRUE(dlg.WriteButton()->isEnabled());
    // Write needs both a report and the archive box checked.
    dlg.ArchiveBox()->setChecked(false);
    EXPECT_FALSE(dlg.WriteButton()->isEnabled());
    dlg.ArchiveBox()->setChecked(true);
    dlg.WriteButton()->click();
    ASSERT_TRUE(dlg.GetRequest().has_value());
    EXPECT_EQ(settings.value(QStringLiteral("Options/DirTmpl")).toString(), t.Path());

    // A false third argument disables the archive box, and with it Write, even with a report
    // available.
    CDlgExportParam noArchive(settings, 1, false, t.Path(), QStringLiteral("x"));
    EXPECT_FALSE(noArchive.ArchiveBox()->isEnabled());
    EXPECT_FALSE(noArchive.WriteButton()->isEnabled());
}

TEST_F(OpDlgExport, ProgressWindowTimeLeftText)
{
    EXPECT_EQ(CDlgExportProgress::FormatTimeLeft(0), QStringLiteral("0 мин. 0 сек."));
    // Seconds are split into whole minutes and the rest: 125 gives 2 minutes and 5 seconds.
    EXPECT_EQ(CDlgExportProgress::FormatTimeLeft(125), QStringLiteral("2 мин. 5 сек."));
    CDlgExportProgress wnd;
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Progress"));
    // The leading newline is dropped from the shown prompt.
    wnd.OnPrompt(QStringLiteral("\nЗапись значений..."));
    EXPECT_EQ(wnd.GetPrompt(), QStringLiteral("Запись значений..."));
    wnd.OnRange(0, 10);
    wnd.OnPos(5);
    EXPECT_EQ(wnd.GetPos(), 5);
    // After a position update the time-left text is filled, ending in the seconds unit.
    EXPECT_TRUE(wnd.GetTimeLeftText().endsWith(QStringLiteral("сек.")));
}

}  // namespace
