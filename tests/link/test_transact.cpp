/*
 * Drives CDeviceIO_RZK::Transact over a real TCP or pseudo-terminal link against a scripted peer,
 * whose queued replies and recorded requests stand for the device. The tests cover the retry
 * rules: silence and bad checksums are repeated up to cnt_rep + 1 attempts, while exception
 * answers are not. They also cover draining a late answer before a repeat, cancelling through the
 * context's running flag, and refusing to send without frames or an open line. Errors are checked
 * through the recording context, by count and by last text. CheckAnswer's mapping of exception
 * codes to texts is tested on its own, without a link.
 */
#include "device/deviceio_rzk.h"
#include "linkfixture.h"
#include "link/mbframe.h"

#include <gtest/gtest.h>


using dks_test::Bytes;
using dks_test::HexBytes;
using dks_test::PeerReply;
using dks_test::RtuFrame;
using namespace ModBus;

namespace
{

// Compared by exact text, so CountErrors can count how many attempts reported each failure.
const QString NO_ANSWER = QStringLiteral("Нет ответа от прибора...");
const QString BAD_CRC = QStringLiteral("Неверная CRC принятого пакета.");

// A device's task and open connection to a scripted peer over a real link.
class TransactTest : public testing::TestWithParam<ETransport>
{
protected:
    // Each call replaces the peer, connection and device, so a test may call it more than once.
    // The device is built last because it needs the opened connection and the finished task.
    void Open(uint8_t cntRep, uint32_t delAnsw = 400, uint16_t delBytesMax = 100,
              int mode = MODE_RTU)
    {
        peer = MakePeer(GetParam());
        conn = MakeConnection(GetParam(), &ctx, &ctx.RunningFlag());
        auto param = MakeParam(GetParam(), *peer, delAnsw, delBytesMax);
        ASSERT_TRUE(param);
        ASSERT_EQ(conn->SetParam(*param), 1);
        ASSERT_EQ(conn->Open(), 1) << ctx.GetLastErrorText().toStdString();
        task.num_net = 1;
        task.cnt_rep = cntRep;
        task.modbus_mode = mode;
        task.type_dev = 1;
        // The task takes ownership of the parameters only after SetParam has used them.
        task.param = std::move(param);
        device = std::make_unique<CDeviceIO_RZK>(&ctx, task, conn.get(), task.type_dev);
    }

    int CountErrors(const QString& text) const { return ctx.Errors().count(text); }

    RecordingContext ctx;
    CParamTaskIO task;
    std::unique_ptr<dks_test::ScriptedPeer> peer;
    std::unique_ptr<CChannelIOBase> conn;
    std::unique_ptr<CDeviceIO_RZK> device;
};

// The RTU request to read 16 registers from address 0 of device 1, CRC 0x0644 low byte first.
const Bytes READ_16 = HexBytes("01 03 00 00 00 10 44 06");

}  // namespace

TEST_P(TransactTest, NormalAnswerRtu)
{
    Open(0);
    const Bytes answer = RtuFrame(HexBytes("01 03 04 12 34 56 78"));
    peer->Queue(PeerReply::Send(answer));
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    ASSERT_EQ(device->Transact(&req, &ans), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(peer->Requests(), std::vector<Bytes>{READ_16});
    EXPECT_EQ(dks_test::ToHex(ans.Data()), "04 12 34 56 78");
    EXPECT_EQ(ans.Frame(), answer);
    EXPECT_EQ(ctx.GetLastErrorText(), QString());
}

TEST_P(TransactTest, NormalAnswerAsciiByteByByte)
{
    Open(0, 400, 150, MODE_ASCII);
    peer->Queue(PeerReply::ByteByByte(dks_test::AsciiFrame(HexBytes("01 03 02 00 2A")), 5));
    CMBFraneRDRegisters req(MODE_ASCII, 1, 0, 16);
    CMBFrameAnswerBase ans;
    ASSERT_EQ(device->Transact(&req, &ans), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(peer->Requests(), std::vector<Bytes>{dks_test::TextBytes(":010300000010EC\r\n")});
    EXPECT_EQ(dks_test::ToHex(ans.Data()), "02 00 2A");
}

// cnt_rep 2 gives 3 attempts. Each waits the 150 ms answer timeout, and the two gaps between
// attempts wait 150 ms more, so the minimum is 3·150 + 2·150 = 750 ms. Every silence is recorded,
// not just the last.
TEST_P(TransactTest, SilenceIsReportedOnEveryAttempt)
{
    Open(2, 150, 50);
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    // Three attempts, each waiting the answer timeout; between them a wait for stray bytes.
    EXPECT_GE(MsSince(start), 3 * 150 + 2 * 150);
    EXPECT_EQ(peer->SettledRequestCount(), 3u);
    EXPECT_EQ(CountErrors(NO_ANSWER), 3);
    EXPECT_EQ(ctx.GetLastErrorText(), NO_ANSWER);
    EXPECT_FALSE(ans.IsValid());
}

TEST_P(TransactTest, BadCrcIsRepeated)
{
    Open(1);
    Bytes broken = RtuFrame(HexBytes("01 03 02 00 01"));
    // Flipping the last CRC byte keeps the length right but fails the check, so the first attempt
    // counts as a bad CRC and the repeat succeeds. The last error is then left empty.
    broken.back() ^= 0xFF;
    peer->Queue(PeerReply::Send(broken));
    peer->Queue(PeerReply::Send(RtuFrame(HexBytes("01 03 02 00 07"))));
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    ASSERT_EQ(device->Transact(&req, &ans), 1);
    EXPECT_EQ(peer->SettledRequestCount(), 2u);
    EXPECT_EQ(CountErrors(BAD_CRC), 1);
    EXPECT_EQ(dks_test::ToHex(ans.Data()), "02 00 07");
    EXPECT_EQ(ctx.GetLastErrorText(), QString());
}

// A 4-byte reply is too short to be a frame and is reported with the bad-CRC text, as is the
// single FF. With cnt_rep 1, both attempts fail, and the last error stays BAD_CRC.
TEST_P(TransactTest, ShortAnswerCountsAsBadCrcAndLastAttemptLeavesIt)
{
    Open(1);
    peer->Queue(PeerReply::Send(HexBytes("01 03 02 00")));
    peer->Queue(PeerReply::Send(HexBytes("FF")));
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    EXPECT_EQ(peer->SettledRequestCount(), 2u);
    EXPECT_EQ(CountErrors(BAD_CRC), 2);
    EXPECT_EQ(ctx.GetLastErrorText(), BAD_CRC);
}

// A valid exception answer ends the exchange after one request even with 3 repeats allowed. The
// text is CheckAnswer's text for code 2, and ans still holds the exception frame.
TEST_P(TransactTest, ExceptionIsNotRepeated)
{
    Open(3);
    peer->Queue(PeerReply::Send(RtuFrame(HexBytes("01 83 02"))));
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    EXPECT_EQ(peer->SettledRequestCount(), 1u);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Недействительный адрес"));
    EXPECT_TRUE(ans.IsValid());
    EXPECT_FALSE(ans.IsNormal());
}

// 0 gives 1 request and 255 gives 256, so the uint8 count does not wrap. The 8 ms delays keep 256
// silent attempts short. before is needed because ctx keeps errors across both passes.
TEST_P(TransactTest, AttemptCountIsRepeatsPlusOne)
{
    for (int cntRep : {0, 255}) {
        SCOPED_TRACE(cntRep);
        Open(static_cast<uint8_t>(cntRep), 8, 8);
        const int before = CountErrors(NO_ANSWER);
        CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
        CMBFrameAnswerBase ans;
        EXPECT_EQ(device->Transact(&req, &ans), 0);
        EXPECT_EQ(peer->SettledRequestCount(), static_cast<size_t>(cntRep) + 1);
        EXPECT_EQ(CountErrors(NO_ANSWER) - before, cntRep + 1);
        conn->Close(false);
    }
}

TEST_P(TransactTest, LateAnswerIsDrainedBeforeTheRepeat)
{
    Open(1, 300, 50);
    // The first answer comes after the answer timeout, within the wait for stray bytes.
    peer->Queue(PeerReply::Send(RtuFrame(HexBytes("01 03 02 00 01")), 450));
    peer->Queue(PeerReply::Send(RtuFrame(HexBytes("01 03 02 00 02"))));
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    ASSERT_EQ(device->Transact(&req, &ans), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(peer->SettledRequestCount(), 2u);
    EXPECT_EQ(dks_test::ToHex(ans.Data()), "02 00 02");
}

// Answer data is 38 bytes plus 2 CRC bytes, sent one every 50 ms, so about 2 s in all. The cancel
// comes after 3 bytes. It must stop within 400 ms with no repeat despite cnt_rep 5, and leave the
// last error text untouched.
TEST_P(TransactTest, CancelMidAnswerStopsAtOnce)
{
    // The worker opens the link and runs the exchange on its own thread, as in the program.
    peer = MakePeer(GetParam());
    auto param = MakeParam(GetParam(), *peer, 2000, 1000);
    task.cnt_rep = 5;
    task.num_net = 1;
    // 40 bytes, 50 ms apart: two seconds of answer unless the cancel ends it.
    peer->Queue(PeerReply::ByteByByte(RtuFrame(Bytes(38, 0x11)), 50));
    std::atomic<int> opened{0};
    std::atomic<int> result{-1};
    WorkerThread worker([&] {
        auto link = MakeConnection(GetParam(), &ctx, &ctx.RunningFlag());
        opened = link->SetParam(*param) && link->Open() ? 1 : -1;
        // Transact runs even if Open failed; the main thread asserts on opened separately.
        CDeviceIO_RZK dev(&ctx, task, link.get(), 1);
        CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
        CMBFrameAnswerBase ans;
        result = dev.Transact(&req, &ans);
    });
    ASSERT_TRUE(WaitUntil([&] { return opened != 0; }));
    ASSERT_EQ(opened, 1) << ctx.GetLastErrorText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return peer->BytesSent() >= 3; }));
    ctx.SetLastErrorText(QStringLiteral("before cancel"));
    const auto cancelled = std::chrono::steady_clock::now();
    ctx.RunningFlag() = 0;
    ASSERT_TRUE(worker.Wait(1500));
    EXPECT_LT(MsSince(cancelled), 400);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(peer->SettledRequestCount(), 1u);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("before cancel"));
}

// A null request, a null answer, a closed line and a null connection each return 0, and no request
// reaches the peer.
TEST_P(TransactTest, RefusesWithoutOpenConnectionOrFrames)
{
    Open(0);
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    EXPECT_EQ(device->Transact(nullptr, &ans), 0);
    EXPECT_EQ(device->Transact(&req, nullptr), 0);
    conn->Close(false);
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    CDeviceIO_RZK noConnection(&ctx, task, nullptr, 1);
    EXPECT_EQ(noConnection.Transact(&req, &ans), 0);
    EXPECT_EQ(peer->SettledRequestCount(), 0u);
}

TEST_P(TransactTest, CancelledBeforeTheRequestSendsNothing)
{
    Open(3);
    // The running flag is cleared before any exchange, so nothing is sent and no error is
    // recorded.
    ctx.RunningFlag() = 0;
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    CMBFrameAnswerBase ans;
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    QByteArray bytes;
    EXPECT_EQ(device->ReceiveAnswer(bytes), 0);
    EXPECT_EQ(peer->SettledRequestCount(), 0u);
    EXPECT_TRUE(ctx.Errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Link, TransactTest, testing::Values(ETransport::Tcp, ETransport::Pty), TransportName);

TEST(CheckAnswer, ExceptionTexts)
{
    const struct
    {
        uint8_t code;
        const char* text;
    } cases[] = {
        {0, "Несуществующий код результата - 0."},
        {1, "Недействительная функция"},
        {2, "Недействительный адрес"},
        {3, "Недействительное значение данных"},
        {4, "Ошибка в устройстве"},
        {5, "Запрос принят и выполняется долговременная операция"},
        {6, "Устройство занято"},
        {7, "Функция программирования не может быть выполнена"},
        {8, "Ошибка памяти"},
        {9, "Неизвестный код результата: 9"},
        {10, "Путь к устройству не доступен"},
        {11, "Конечное устройство не доступно"},
        {12, "Неизвестный код результата: 12"},
        {255, "Неизвестный код результата: 255"},
    };
    RecordingContext ctx;
    CParamTaskIO task;
    // A null connection is enough here, because CheckAnswer only inspects the parsed frame.
    CDeviceIO_RZK device(&ctx, task, nullptr, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Function 0x83 makes each code an exception answer. Codes 9, 12 and 255 fall to the
        // generic text carrying the number, while 0 has a text of its own.
        const Bytes frame = RtuFrame(Bytes{1, 0x83, c.code});
        CMBFrameAnswerBase ans;
        ASSERT_TRUE(ans.ParseAnswer(frame.data(), frame.size()));
        EXPECT_EQ(device.CheckAnswer(&ans), 0);
        EXPECT_EQ(ctx.GetLastErrorText(), QString::fromUtf8(c.text));
    }

    // An answer that was never parsed gets the not-a-ModBus-packet text.
    CMBFrameAnswerBase empty;
    EXPECT_EQ(device.CheckAnswer(&empty), 0);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Буфер не содержит пакет ModBus."));

    const Bytes normal = RtuFrame(HexBytes("01 10 00 01 00 02"));
    CMBFrameAnswerBase ok;
    ASSERT_TRUE(ok.ParseAnswer(normal.data(), normal.size()));
    // The last error is cleared first, so the check below shows a normal answer returns 1 without
    // writing any text.
    ctx.SetLastErrorText(QString());
    EXPECT_EQ(device.CheckAnswer(&ok), 1);
    EXPECT_EQ(ctx.GetLastErrorText(), QString());
}
