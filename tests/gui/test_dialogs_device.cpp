// The operation windows against the simulator over loopback TCP.
#include "device/modeltable.h"
#include "device/rzkcurdata.h"
#include "dialogs/dlgcheckstatdev.h"
#include "dialogs/dlgrdwrparam.h"
#include "dialogs/dlgreadarchh.h"
#include "dialogs/dlgreadcurval.h"
#include "dialogs/dlgreportstatdev.h"
#include "dialogs/dlgservop.h"
#include "dialogs/reportprint.h"
#include "dialogs/richeditctrllog.h"
#include "operations/simfixture.h"
#include "dialogs_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OpDlgTest;

namespace {

// A simulator configuration holding exactly one device.
dkssim::SSimConfig OneDevice(int model, int address, const std::string& serial)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(model, address, serial));
    return config;
}

// Looked up by object name; null if the dialog has no such button.
QPushButton* CancelButton(QDialog& dlg)
{
    return dlg.findChild<QPushButton*>(QStringLiteral("cancelButton"));
}

TEST(OpDlgDevice, ReadsCurrentValuesOfEveryModel)
{
    // A fresh simulator for each model, so one model's state cannot leak into the next.
    for (int model = 1; model <= 7; ++model) {
        SimOnTcp sim(OneDevice(model, 3, "A1234"));
        ASSERT_TRUE(sim.started);
        // The task's serial differs from the device's only in case and the read still succeeds;
        // GetSerNum returns the serial in the device's own spelling.
        const CParamTaskIO task = sim.Task(model, 3, QStringLiteral("a1234"));
        CRecordingSink sink;
        CDlgReadCurVal dlg(task, &sink);
        ASSERT_EQ(dlg.exec(), 1) << "model " << model << ": " << dlg.GetLastErrorText().toStdString();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Чтение текущих данных"));
        // The record size must match the model's current-data size from the model table.
        EXPECT_EQ(dlg.GetRecord().size(), int(GetCurDataSize(model))) << model;
        EXPECT_EQ(dlg.GetSerNum(), QStringLiteral("A1234"));
        EXPECT_EQ(IdStrToDevTypeName(dlg.GetIdStr()), GetDevTypeName(model));
        EXPECT_NE(dlg.GetReadTime(), 0);
        // The window shows the last step the worker reported.
        EXPECT_EQ(dlg.GetShownOperationText(), dlg.GetOperationText());
        EXPECT_TRUE(dlg.ShowResult());
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST(OpDlgDevice, SerialNumberMismatchFailsWithItsText)
{
    SimOnTcp sim(OneDevice(2, 4, "B777"));
    ASSERT_TRUE(sim.started);
    const CParamTaskIO task = sim.Task(2, 4, QStringLiteral("B778"));
    CRecordingSink sink;
    CDlgReadCurVal dlg(task, &sink);
    // With a serial of B778 against the device's B777, exec returns 1281 instead of 1, and the one
    // message names the serial the device actually has.
    EXPECT_EQ(dlg.exec(), 1281);
    EXPECT_TRUE(dlg.GetRecord().isEmpty());
    EXPECT_FALSE(dlg.ShowResult());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("B777"))) << sink.messages[0].text.toStdString();
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
}

TEST(OpDlgDevice, ArchiveReadDeliversSlotsAndCancelMidwayDropsThem)
{
    SimOnTcp sim(OneDevice(3, 7, "C1"));
    ASSERT_TRUE(sim.started);
    const CParamTaskIO task = sim.Task(3, 7, QStringLiteral("C1"));
    // One hour before now is the newest hour the read asks for.
    const int64_t lastHour = QDateTime::currentSecsSinceEpoch() - 3600;
    {
        CRecordingSink sink;
        CDlgReadArchH dlg(task, lastHour, 12, &sink);
        ASSERT_EQ(dlg.exec(), 1) << dlg.GetLastErrorText().toStdString();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Чтение часовых архивов"));
        EXPECT_GT(dlg.GetRecordsRead(), 0);
        // The received data grows by 34 for each record read.
        EXPECT_EQ(dlg.GetReceivedData().size(), 34 * dlg.GetRecordsRead());
    }
    {
        // Slow answers: the read is still going when the user cancels.
        sim.sim.AddFault([] {
            dkssim::SFault f;
            f.request = dkssim::EReqKind::Any;
            f.type = dkssim::EFaultType::Delay;
            f.value = 120;
            return f;
        }());
        CRecordingSink sink;
        CDlgReadArchH dlg(task, lastHour, 40, &sink);
        bool wasRunning = false;
        // Fires once the dialog shows a detail line or its progress. wasRunning records that the
        // result code was still 0, meaning the read had not finished before the cancel.
        WhenReady([&] { return !dlg.GetShownDetailText().isEmpty() || dlg.IsProgressShown(); },
                  [&] {
                      wasRunning = dlg.GetResultCode() == 0;
                      CancelButton(dlg)->click();
                  });
        // After the cancel exec returns 2 and the sink gets the interruption message.
        EXPECT_EQ(dlg.exec(), 2);
        EXPECT_TRUE(wasRunning);
        EXPECT_FALSE(dlg.ShowResult());
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Прервано пользователем !"));
    }
}

TEST(OpDlgDevice, ParameterWindowCaptionFollowsItsMode)
{
    SimOnTcp sim(OneDevice(2, 9, "P2"));
    ASSERT_TRUE(sim.started);
    const CParamTaskIO task = sim.Task(2, 9, QStringLiteral("P2"));
    CRecordingSink sink;
    // With an empty group set the window reads; the filled set it returns is used next as the data
    // to write.
    CDlgRdWrParam read(task, {}, &sink);
    ASSERT_EQ(read.exec(), 1) << read.GetLastErrorText().toStdString();
    EXPECT_TRUE(read.IsReadMode());
    EXPECT_EQ(read.windowTitle(), QStringLiteral("Чтение параметров прибора"));
    ASSERT_TRUE(read.GetGroups().IsComplete());

    SParamGroupSet toWrite = read.GetGroups();
    // Clears every mark and then sets only PARAM_GROUP_SYS_B, so the write window gets a single
    // marked group.
    toWrite.marks = {};
    toWrite.marks[PARAM_GROUP_SYS_B] = true;
    CDlgRdWrParam write(task, toWrite, &sink);
    ASSERT_EQ(write.exec(), 1) << write.GetLastErrorText().toStdString();
    EXPECT_FALSE(write.IsReadMode());
    EXPECT_EQ(write.windowTitle(), QStringLiteral("Запись параметров прибора"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(OpDlgDevice, ServiceOperationsByCode)
{
    SimOnTcp sim(OneDevice(4, 2, "S4"));
    ASSERT_TRUE(sim.started);
    const CParamTaskIO task = sim.Task(4, 2, QStringLiteral("S4"));
    CRecordingSink sink;
    {
        // Code 5 with a negative move; the simulator must record a valve command for system B with
        // a negative value.
        CDlgServOp dlg(task, 5, &sink);
        dlg.SetFlapMove(-100.0, true);
        ASSERT_EQ(dlg.exec(), 1) << dlg.GetLastErrorText().toStdString();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Управление передвижением клапана"));
        const auto valve = sim.sim.LastValveCommand(2);
        ASSERT_TRUE(valve.has_value());
        EXPECT_EQ(valve->system, 'B');
        EXPECT_LT(valve->value, 0);
    }
    {
        const int64_t own = QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)).toSecsSinceEpoch();
        CDlgServOp dlg(task, 1, &sink);
        // Code 1 writes the given time; the check allows 5 s for the request's round trip.
        dlg.SetTimeToSet(own, true);
        ASSERT_EQ(dlg.exec(), 1) << dlg.GetLastErrorText().toStdString();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Установка даты/времени"));
        const auto devTime = sim.sim.DeviceTime(2);
        ASSERT_TRUE(devTime.has_value());
        EXPECT_NEAR(double(*devTime), double(own), 5.0);
    }
    {
        // Code 0 with no time given; the test expects exec to return 1281 with the 30-minute error
        // text.
        CDlgServOp dlg(task, 0, &sink);
        ASSERT_EQ(dlg.exec(), 1281);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Корректировка даты/времени"));
        EXPECT_TRUE(dlg.GetLastErrorText().startsWith(QStringLiteral("Разница во времени больше 30 минут")));
    }
    // Every failure above came back through exec and GetLastErrorText, with no message sent to the
    // sink.
    EXPECT_TRUE(sink.messages.empty());
}

// A loopback port nobody listens on.
uint16_t ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = server.serverPort();
    server.close();
    return port;
}

_PARAM_IO_NET_DEVICE_GROUP TcpNetwork(const QString& name, int id, uint16_t port, std::vector<_PARAM_IO_DEVICE> devs)
{
    _PARAM_IO_NET_DEVICE_GROUP g;
    g.net.name = name;
    g.net.type_connect = CONNECT_TCPIP;
    g.net.tcpip.ip = QStringLiteral("127.0.0.1");
    g.net.tcpip.port = port;
    g.net.tcpip.del_open = 2000;
    g.net.tcpip.del_answ = 1000;
    g.net.id_net_dev = id;
    g.devices = std::move(devs);
    return g;
}

TEST(OpDlgDevice, StatusCheckWithOneUnreachableNetworkAndItsReport)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(1, 1, "N1"));
    config.devices.push_back(SimOnTcp::Device(2, 2, "N2"));
    SimOnTcp sim(config);
    ASSERT_TRUE(sim.started);
    ASSERT_TRUE(sim.sim.SetField(1, "err", 0x0101));

    CArrayEx<_PARAM_IO_OBJ> objects(1);
    objects[0].id_obj_ctrl = 1;
    objects[0].name = QStringLiteral("Котельная 1");
    // The last field of each device entry is the key that GetDevResults uses: 30 on the dead
    // network, 31 and 32 on the live one.
    objects[0].networks.push_back(TcpNetwork(QStringLiteral("Сеть без связи"), 11, ClosedPort(), {{5, 3, "X90009", 30}}));
    objects[0].networks.push_back(TcpNetwork(QStringLiteral("Сеть 2"), 12, sim.sim.TcpPort(),
                                             {{1, 1, "N1", 31}, {2, 2, "N2", 32}}));
    CRecordingSink sink;
    CDlgCheckStatDev dlg(objects, &sink);
    dlg.SetEndPause(0);
    ASSERT_EQ(dlg.exec(), 1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Проверка состояния приборов"));
    // Progress counts devices: one on the dead network plus two on the live one gives 3.
    EXPECT_EQ(dlg.GetShownProgressMax(), 3);
    ASSERT_EQ(dlg.GetNetResults().size(), 2u);
    // The network on the closed port never opened, so its device is recorded as not answering.
    EXPECT_EQ(dlg.GetNetResults().at(11).opened, 0);
    EXPECT_EQ(dlg.GetNetResults().at(12).opened, 1);
    EXPECT_EQ(dlg.GetDevResults().at(30).answered, 0);
    EXPECT_EQ(dlg.GetDevResults().at(31).answered, 1);
    EXPECT_EQ(dlg.GetDevResults().at(32).answered, 1);

    CDlgReportStatDev report(objects, dlg.GetNetResults(), dlg.GetDevResults(), &sink);
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Отчёт о состоянии приборов"));
    const QString text = report.GetReportText();
    // The report starts with the object's name, a CRLF, and then the top-left corner of the box
    // drawn around it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Котельная 1\r\n┌")));
    EXPECT_TRUE(text.contains(QStringLiteral("│ Сеть без связи")));
    EXPECT_TRUE(text.contains(QStringLiteral("Не доступна")));
    EXPECT_TRUE(text.contains(QStringLiteral("Доступна")));
    EXPECT_TRUE(text.contains(QStringLiteral("0x0101")));
    EXPECT_FALSE(report.Log()->isReadOnly()) << "the engineer may add a remark";
    EXPECT_TRUE(QFontInfo(report.Log()->font()).fixedPitch());

    // A remark typed at the end goes with the copy and the saved file.
    report.Log()->moveCursor(QTextCursor::End);
    // A Return key followed by typed text, sent at the end of the log, adds a line to the report;
    // the text reads it back joined with CRLF.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(report.Log(), &enter);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Прибор 5 отключён"));
    QApplication::sendEvent(report.Log(), &typed);
    const QString edited = report.GetReportText();
    EXPECT_EQ(edited, text + QStringLiteral("\r\nПрибор 5 отключён"));

    report.CopyReport();
    EXPECT_EQ(QApplication::clipboard()->text(), edited);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчёт.txt"));
    ASSERT_TRUE(report.SaveReport(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file is a UTF-8 BOM, then the edited text, then a final CRLF.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + edited.toUtf8() + "\r\n");
    // A folder that does not exist: the user is told, nothing else happens.
    EXPECT_FALSE(report.SaveReport(dir.filePath(QStringLiteral("нет/отчёт.txt"))));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
}

TEST(OpDlgDevice, ReportColoursReadInLightAndDarkLooks)
{
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    // On a white base the report text is pure blue.
    EXPECT_EQ(ReportTextColor(light), QColor(0, 0, 255));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Link, QColor(0, 0, 200));
    // On a dark base the colour has a lightness of at least 128, even though the palette's link
    // colour is dark blue.
    EXPECT_GE(ReportTextColor(dark).lightness(), 128);
}

// A printed report keeps every line whole: the 111-column box on A4 portrait and landscape,
// and a report that fits keeps its size.
TEST(OpDlgDevice, PrintedReportLinesFitThePageWidth)
{
    // The border is 1 + 109 + 1 = 111 characters. The row is "│ Сеть 2" (8 characters) + 102
    // spaces + "│", which is also 111.
    const QString box = QStringLiteral("┌") + QString(109, u'─') + QStringLiteral("┐");
    const QString row = QStringLiteral("│ Сеть 2") + QString(102, u' ') + QStringLiteral("│");
    const struct
    {
        const char* what;
        QStringList lines;
        QPageLayout::Orientation orientation;
        bool smaller;
    } cases[] = {
        {"box, portrait", {box, row, box}, QPageLayout::Portrait, true},
        {"box, landscape", {box, row, box}, QPageLayout::Landscape, false},
        {"short lines, portrait", {QStringLiteral("Котельная 1"), QStringLiteral("│ Сеть 2 │")}, QPageLayout::Portrait, false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRichEditCtrlLog log;
        log.SetLogFont();
        for (const QString& line : c.lines)
            log.AppendLogLine(line);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(c.orientation);

        // Fitting returns a new document with the same text; its font shrinks only when a line is
        // too wide, as in the portrait box case.
        const std::unique_ptr<QTextDocument> fitted = FitReportToPage(*log.document(), printer);
        EXPECT_EQ(fitted->toPlainText(), log.document()->toPlainText());
        const double before = log.document()->defaultFont().pointSizeF();
        const double after = fitted->defaultFont().pointSizeF();
        EXPECT_EQ(after < before, c.smaller) << before << " -> " << after;

        // Laid out as printing lays it out: between the margins, wrapping where a line is long.
        std::unique_ptr<QTextDocument> page(fitted->clone());
        page->documentLayout()->setPaintDevice(&printer);
        page->setTextWidth(PrintedTextWidth(printer));
        // Asking for the size forces a layout, which the line counts below depend on.
        ASSERT_GT(page->size().height(), 0);  // lays the page out
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
            EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
}

}  // namespace
