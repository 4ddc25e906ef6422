// Frames a connection reports to the frame observers: the modem's dialogue around a Modbus
// exchange over the simulator's modem, and nothing at all once the last subscriber has gone.
#include "linkfixture.h"
#include "support/framerecorder.h"
#include "support/simregulator.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channeliomodem.h"
#include "link/mbframe.h"
#include "link/recordingcontext.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameObserver, ModemDialogueAroundAnExchange)
{
    dkssim::SSimConfig config;
    // One regulator at address 2 with serial MD0002, behind a simulated modem on a
    // pseudo-terminal. dialDelayMs 20 and guardMs 100 keep the dial and the +++ guard times short.
    config.devices.push_back(SimRegulator(DEV_RZK05M_03, 2, "MD0002", 0));
    config.pty = true;
    config.modem = true;
    config.baud = 0;
    config.modemConfig.dialDelayMs = 20;
    config.modemConfig.guardMs = 100;
    dkssim::CRegulatorSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(config, error)) << error;
    // Points TEST_COM_PORT at the simulator's pseudo-terminal, so the modem channel opens it by
    // port number.
    MapComPort(TEST_COM_PORT, sim.PtyPath());

    CParamTaskIO task;
    auto modem = std::make_unique<CChannelParamModem>();
    modem->num_com = TEST_COM_PORT;
    modem->baud = 9600;
    modem->del_answ = 500;
    modem->del_bytes_max = 60;
    modem->del_ring = 3000;
    modem->num_tel = QStringLiteral("5550101");
    task.param = std::move(modem);
    task.modbus_mode = ModBus::MODE_RTU;
    task.cnt_rep = 0;
    task.num_net = 2;
    task.type_dev = DEV_RZK05M_03;
    task.ser_num = QStringLiteral("MD0002");

    // The recorder is subscribed for its lifetime, so it is created before Open and sees the very
    // first AT.
    dks_test::CFrameRecorder recorder;
    RecordingContext ctx;
    {
        // The connection lives in this block, so it is closed and destroyed before sim.Stop.
        CChannelIOModem conn(&ctx, &ctx.RunningFlag());
        ASSERT_EQ(conn.SetParam(*task.param), 1);
        ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
        CDeviceIO_RZK io(&ctx, task, &conn, DEV_RZK05M_03);
        QString serial;
        ASSERT_EQ(io.ReadSerNum(serial), 1) << ctx.GetLastErrorText().toStdString();
        conn.Close(true);
    }
    sim.Stop();

    QStringList heads;
    // section(' ', 1) drops the first space-separated field of each head line and keeps the rest;
    // each expected entry is checked as a leading arrow plus a substring.
    for (const SLinkFrame& frame : recorder.Frames())
        heads << FrameHeadLine(DecodeFrame(frame), false).section(QLatin1Char(' '), 1);
    const QString all = heads.join(QLatin1Char('\n'));
    SCOPED_TRACE(all.toStdString());
    // Command, reply, command, reply …: the dialogue in order, the exchange in the middle.
    const QString out = QStringLiteral("→");
    const QString in = QStringLiteral("←");
    const std::vector<std::pair<QString, QString>> expected{
        {out, QStringLiteral("AT\\r команда модему")},
        {in, QStringLiteral("модем: OK")},
        {out, QStringLiteral("ATE0\\r команда модему")},
        {in, QStringLiteral("модем: OK")},
        {out, QStringLiteral("ATD5550101\\r команда модему")},
        {in, QStringLiteral("CONNECT 9600\\r\\n модем: Соединение установлено...")},
        {out, QStringLiteral("[CRC верна] адрес 2, чтение регистров, регистры 305…307 (3): серийный номер")},
        {in, QStringLiteral("[CRC верна] адрес 2, чтение регистров, байт 6: серийный номер")},
        {out, QStringLiteral("+++ команда модему")},
        {in, QStringLiteral("модем: OK")},
        {out, QStringLiteral("ATH\\r команда модему")},
        {in, QStringLiteral("модем: OK")},
    };
    // Twelve frames: five modem command and reply pairs (AT, ATE0, ATD, +++, ATH) and the one
    // Modbus request and answer between the dial and the escape.
    ASSERT_EQ(heads.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QString& head = heads[static_cast<qsizetype>(i)];
        EXPECT_TRUE(head.startsWith(expected[i].first) && head.contains(expected[i].second)) << i;
    }
}

// Any is true only while a recorder exists. Publish reaches a live recorder once per call; after
// the last recorder is reset, Publish reaches nothing and Any stays false.
TEST(FrameObserver, NothingIsReportedWithoutSubscribers)
{
    {
        dks_test::CFrameRecorder recorder;
        EXPECT_TRUE(FrameObservers::Any());
    }
    EXPECT_FALSE(FrameObservers::Any());
    // A subscriber that goes while frames are being handed out is kept alive for that frame.
    auto recorder = std::make_unique<dks_test::CFrameRecorder>();
    SLinkFrame frame;
    frame.bytes = QByteArrayLiteral("\x01\x02");
    FrameObservers::Publish(frame);
    EXPECT_EQ(recorder->Frames().size(), 1u);
    recorder.reset();
    FrameObservers::Publish(frame);
    EXPECT_FALSE(FrameObservers::Any());
}

}  // namespace
