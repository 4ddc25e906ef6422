// The message pane's operation log and traffic monitor in the real main window, fed by real
// operations against the simulator.
#include "shell_fixture.h"
#include "support/simregulator.h"
#include "tree_fixture.h"

#include "../operations/simfixture.h"

#include "operations/journal.h"
#include "operations/opresult.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "shell/journalfile.h"
#include "shell/journalpane.h"
#include "shell/outputwnd.h"
#include "shell/trafficpane.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tree_test::WaitFor;

// Two simulated devices, PAN003 reached by the numbers 3, 3 and PAN001 by 1, 1; the tests below
// build their tasks with the same numbers and serials to talk to one or the other.
dkssim::SSimConfig TwoDevices()
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(3, 3, "PAN003"));
    config.devices.push_back(SimOnTcp::Device(1, 1, "PAN001"));
    return config;
}

// An empty subclass, so these tests run under their own suite name while using ShellFixture's
// MakeFrame and its setup and teardown.
class TrafficPane : public ShellFixture
{
};

// One read that succeeds and one that fails must each leave one line in the journal pane; the
// status bar shows the latest line, and the day's log file holds both lines.
TEST_F(TrafficPane, OperationEndsWithItsLineInTheLogTheStatusBarAndTheDailyFile)
{
    CMainFrame& main = MakeFrame();
    CJournalPane* journal = main.OutputWnd()->Journal();
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    // Points the journal at a throwaway directory; below, a second CJournalFile on the same path
    // is used only to compute where the day's file should be.
    journal->SetFile(CJournalFile(logDir.path()));
    SimOnTcp s(TwoDevices());
    ASSERT_TRUE(s.started);

    const CParamTaskIO good = s.Task(3, 3, QStringLiteral("PAN003"));
    CReadCurValOp read(good);
    COperationFrame f1;
    ASSERT_EQ(f1.Exec(read), OP_RESULT_OK);
    // The simulator has PAN001 at 1, 1, so asking there for serial OTHER1 makes the read end with
    // OP_RESULT_FAILED; the journal line still names the serial that was asked for.
    const CParamTaskIO wrong = s.Task(1, 1, QStringLiteral("OTHER1"));
    CReadCurValOp failing(wrong);
    COperationFrame f2;
    ASSERT_EQ(f2.Exec(failing), OP_RESULT_FAILED);

    // Lines reach the journal asynchronously, so the test polls until both are there; they come in
    // the order the operations ended, the good read first.
    ASSERT_TRUE(WaitFor([&] { return journal->count() == 2; }));
    EXPECT_TRUE(journal->item(0)->text().contains(QStringLiteral("  RZK-04M-32 № PAN003  Чтение текущих данных  выполнено  ")));
    // The failure line ends with the operation's error text passed through simplified(), which
    // turns a multi-line error into a single line with single spaces.
    EXPECT_TRUE(journal->item(1)->text().contains(QStringLiteral("  RZK-04M-03 № OTHER1  Чтение текущих данных  ") +
                                                  f2.GetLastErrorText().simplified()));
    // The status bar repeats the newest journal line word for word.
    EXPECT_EQ(main.statusBar()->currentMessage(), journal->item(1)->text());

    // The day's file holds both lines, in order, as UTF-8.
    QFile file(CJournalFile(logDir.path()).PathFor(QDate::currentDate()));
    if (!file.exists())  // the operations ended just after midnight
        file.setFileName(CJournalFile(logDir.path()).PathFor(QDate::currentDate().addDays(-1)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // Each line is written with a trailing newline, so the file equals both lines joined, each
    // followed by "\n".
    EXPECT_EQ(QString::fromUtf8(file.readAll()), journal->item(0)->text() + "\n" + journal->item(1)->text() + "\n");
    // The daily file is named by date alone, for example 2030-01-01.log.
    EXPECT_TRUE(QFileInfo(file.fileName()).fileName().contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log$"))));
}

// Reads both devices, then checks the traffic pane's decoded text, its device filter, the hex-only
// view, saving to a file and clearing.
TEST_F(TrafficPane, FramesOfAnOperationShownDecodedAndFiltered)
{
    CMainFrame& main = MakeFrame();
    CTrafficPane* pane = main.OutputWnd()->Traffic();
    SimOnTcp s(TwoDevices());
    ASSERT_TRUE(s.started);
    // Device 3 is read first, then device 1; Exec returns only when the operation has ended.
    for (int m : {3, 1}) {
        const CParamTaskIO task = s.Task(m, m, QStringLiteral("PAN00%1").arg(m));
        CReadCurValOp read(task);
        COperationFrame frame;
        ASSERT_EQ(frame.Exec(read), OP_RESULT_OK);
    }
    // Identification, serial number, current data and the clock: request and answer each.
    ASSERT_TRUE(WaitFor([&] { return pane->FrameCount() >= 8; }));
    // Moves frames still waiting in the pane's queue into the view, so that Text() below sees
    // every frame counted above.
    pane->FlushIncoming();
    const QString all = pane->Text();
    EXPECT_TRUE(all.contains(QStringLiteral("[CRC верна] адрес 3, чтение регистров, байт 64: текущие значения"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("    Серийный номер: PAN001")));
    // The device list is in the order the devices were first heard: PAN003 was read first. The two
    // devices report different models.
    EXPECT_EQ(pane->Devices(), (QStringList{QStringLiteral("RZK-04M-32 № PAN003"), QStringLiteral("RZK-04M-03 № PAN001")}));

    // With the filter on PAN001, only its frames stay, so no line mentions address 3.
    pane->SetDeviceFilter(QStringLiteral("RZK-04M-03 № PAN001"));
    EXPECT_FALSE(pane->Text().contains(QStringLiteral("адрес 3")));
    EXPECT_TRUE(pane->Text().contains(QStringLiteral("адрес 1")));
    // An empty filter shows every device again, and the text is exactly what it was before
    // filtering.
    pane->SetDeviceFilter(QString());
    EXPECT_EQ(pane->Text(), all);

    // Hex-only mode drops the decoded lines (the CRC tag and the field lines) and leaves the raw
    // bytes; frames to and from address 1 with the read-registers command start with 01 03.
    pane->SetHexOnly(true);
    EXPECT_FALSE(pane->Text().contains(QStringLiteral("[CRC")));
    EXPECT_FALSE(pane->Text().contains(QStringLiteral("Серийный номер")));
    EXPECT_TRUE(pane->Text().contains(QStringLiteral("01 03 ")));
    pane->SetHexOnly(false);

    // The file name is Cyrillic, so saving must work with a non-ASCII path; the saved text is the
    // full view plus a final newline.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("обмен.txt"));
    ASSERT_TRUE(pane->SaveTo(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), all + "\n");
    // Saving into a folder that does not exist fails and returns false.
    EXPECT_FALSE(pane->SaveTo(dir.filePath(QStringLiteral("no/such/folder/x.txt"))));

    // Clear empties both the frame store and the view.
    pane->Clear();
    EXPECT_EQ(pane->FrameCount(), 0u);
    EXPECT_TRUE(pane->Text().isEmpty());
}

// A complete stray frame whose bytes are n as six zero-padded ASCII digits, n = 10 giving
// "000010"; its time is n milliseconds after a fixed start, so frames sort in the order of n.
SLinkFrame NumberedFrame(int n)
{
    SLinkFrame frame;
    frame.time = QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addMSecs(n);
    frame.kind = EFrameKind::Stray;
    frame.end = EFrameEnd::Complete;
    frame.bytes = QByteArray::number(n).rightJustified(6, '0');
    return frame;
}

// Paused frames are held back and shown on resume; past MAX_FRAMES the oldest frames are dropped
// from both the store and the view.
TEST_F(TrafficPane, PauseHoldsFramesAndMemoryKeepsTheLastTwentyThousand)
{
    CMainFrame& main = MakeFrame();
    CTrafficPane* pane = main.OutputWnd()->Traffic();
    // While paused, even FlushIncoming shows nothing; resuming alone brings both held frames in,
    // without another flush.
    pane->SetPaused(true);
    pane->AddFrames({NumberedFrame(0), NumberedFrame(1)});
    pane->FlushIncoming();
    EXPECT_EQ(pane->FrameCount(), 0u);
    EXPECT_TRUE(pane->Text().isEmpty());
    pane->SetPaused(false);
    EXPECT_EQ(pane->FrameCount(), 2u);

    std::vector<SLinkFrame> many;
    // Frames 2 through MAX_FRAMES + 9, so with frames 0 and 1 there are MAX_FRAMES + 10 in all,
    // and frames 0 to 9 must drop out.
    for (int n = 2; n < static_cast<int>(CTrafficPane::MAX_FRAMES) + 10; ++n)
        many.push_back(NumberedFrame(n));
    pane->AddFrames(std::move(many));
    pane->FlushIncoming();
    EXPECT_EQ(pane->FrameCount(), CTrafficPane::MAX_FRAMES);
    // The ten oldest are gone from the view too: it starts with frame 10.
    const QString text = pane->Text();
    // One line per frame and no newline after the last, so the count of '\n' plus one equals the
    // number of frames.
    EXPECT_EQ(text.count(QLatin1Char('\n')) + 1, static_cast<qsizetype>(CTrafficPane::MAX_FRAMES));
    // The first line must carry frame 10's bytes, written as the pane writes them: upper-case hex
    // with spaces between bytes.
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 0, 0).contains(QString::fromLatin1(QByteArray("000010").toHex(' ')).toUpper()))
        << text.section(QLatin1Char('\n'), 0, 0).toStdString();
}

// The main window is destroyed while an operation is still exchanging frames with it; the
// operation must still finish on its own with success.
TEST_F(TrafficPane, WindowClosedWhileAnOperationStillTalks)
{
    MakeFrame();
    SimOnTcp s(TwoDevices());
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(3, 3, QStringLiteral("PAN003"));
    // An hourly archive read that starts an hour ago makes many requests, so it is still running
    // when the window is destroyed.
    CReadArchHOp op(task, QDateTime::currentSecsSinceEpoch() - 3600, 48);
    COperationFrame opFrame;
    // Start, unlike Exec, returns at once and leaves the operation running in the background.
    opFrame.Start(op);
    // Frames are on their way to the pane when the window goes; the operation goes on alone.
    ASSERT_TRUE(WaitFor([&] { return s.sim.RequestCount() >= 3; }));
    // Destroys the main window that the fixture holds, while the operation is still talking.
    frame.reset();
    // Waits up to 20 seconds; losing the pane must neither hang nor fail the operation.
    ASSERT_TRUE(WaitFor([&] { return opFrame.IsEnded(); }, 20000));
    EXPECT_EQ(opFrame.GetResultCode(), OP_RESULT_OK);
}

}  // namespace
