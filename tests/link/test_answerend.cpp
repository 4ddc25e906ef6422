#include "device/deviceio_rzk.h"
#include "linkfixture.h"
#include "link/channelparam.h"
#include "link/mbframe.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using dks_test::AsciiFrame;
using dks_test::Bytes;
using dks_test::HexBytes;
using dks_test::PeerReply;
using dks_test::RtuFrame;
using dks_test::TextBytes;
using namespace ModBus;

namespace
{

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Frame(int mode, const std::string& hex)
{
    return mode == MODE_RTU ? RtuFrame(HexBytes(hex)) : AsciiFrame(HexBytes(hex));
}

TEST(CompleteAnswer, ByHeaderAndChecksum)
{
    Bytes badCrc = RtuFrame(HexBytes("01 03 02 00 07"));
    badCrc.back() ^= 0x01;
    Bytes badLrc = AsciiFrame(HexBytes("01 03 02 00 07"));
    badLrc[badLrc.size() - 3] = badLrc[badLrc.size() - 3] == '0' ? '1' : '0';
    const Bytes registers = RtuFrame(HexBytes("01 03 04 12 34 56 78"));
    const struct
    {
        const char* name;
        int mode;
        Bytes bytes;
        bool complete;
    } cases[] = {
        {"register read", MODE_RTU, registers, true},
        {"register read less its last byte", MODE_RTU, Bytes(registers.begin(), registers.end() - 1), false},
        {"register read and one more byte", MODE_RTU, Join(registers, {0x00}), false},
        {"file record read", MODE_RTU, RtuFrame(HexBytes("01 14 03 02 06 00")), true},
        {"register write", MODE_RTU, RtuFrame(HexBytes("01 10 00 01 00 02")), true},
        {"exception", MODE_RTU, RtuFrame(HexBytes("01 83 02")), true},
        {"wrong checksum at the length", MODE_RTU, badCrc, false},
        {"function without a known length", MODE_RTU, RtuFrame(HexBytes("01 04 02 00 07")), false},
        {"address and function only", MODE_RTU, HexBytes("01 03"), false},
        {"nothing", MODE_RTU, {}, false},
        {"ascii answer", MODE_ASCII, AsciiFrame(HexBytes("01 03 02 00 07")), true},
        {"ascii lower-case digits", MODE_ASCII, TextBytes(":0103020007f3\r\n"), true},
        {"ascii without line feed", MODE_ASCII, TextBytes(":0103020007F3\r"), false},
        {"ascii wrong checksum", MODE_ASCII, badLrc, false},
        {"ascii after garbage", MODE_ASCII, Join(TextBytes("x"), AsciiFrame(HexBytes("01 03 02 00 07"))), false},
        {"rtu bytes read as ascii", MODE_ASCII, registers, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCompleteAnswer(c.mode, c.bytes.data(), c.bytes.size()), c.complete);
    }
}

TEST(CompleteAnswer, LengthFromTheHeaderSoFar)
{
    const struct
    {
        const char* name;
        int mode;
        Bytes bytes;
        size_t length;
    } cases[] = {
        {"register read header", MODE_RTU, HexBytes("01 03 FA"), 255},
        {"register read before its byte count", MODE_RTU, HexBytes("01 03"), 0},
        {"register write", MODE_RTU, HexBytes("01 10"), 8},
        {"exception", MODE_RTU, HexBytes("01 83"), 5},
        {"function without a known length", MODE_RTU, HexBytes("01 04 02"), 0},
        // ASCII: ":" + two characters per RTU byte, the LRC one byte in place of the CRC's two, CR LF.
        {"ascii register read header", MODE_ASCII, TextBytes(":010304"), 19},
        {"ascii header with a lower-case digit", MODE_ASCII, TextBytes(":0103fa"), 511},
        {"ascii exception", MODE_ASCII, TextBytes(":0183"), 11},
        {"ascii before its byte count", MODE_ASCII, TextBytes(":01030"), 0},
        {"ascii without its colon", MODE_ASCII, TextBytes("010304"), 0},
        {"ascii with a character that is no digit", MODE_ASCII, TextBytes(":01x304"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnswerLength(c.mode, QByteArray(reinterpret_cast<const char*>(c.bytes.data()),
                                                  static_cast<qsizetype>(c.bytes.size()))),
                  c.length);
    }
    // The length told from the header is the length of the whole frame.
    const Bytes ascii = AsciiFrame(HexBytes("01 03 04 12 34 56 78"));
    EXPECT_EQ(AnswerLength(MODE_ASCII, QByteArray(reinterpret_cast<const char*>(ascii.data()), 7)), ascii.size());
}

// One exchange over a real link, with the early end on or off.
struct SExchangeCase
{
    const char* name;
    int mode;
    Bytes reply;
    int byteGapMs;      // < 0: in one write
    // What the transaction gives with the early end on and off: the answer's data, or the
    // last error text when it fails.
    const char* withEarlyEnd;
    const char* bySilence;
};

const char* const BAD_CRC = "Неверная CRC принятого пакета.";

std::vector<SExchangeCase> ExchangeCases()
{
    const Bytes strayRtu = HexBytes("00 FF 13");
    const Bytes strayAscii = TextBytes("\r\n:01");
    return {
        {"rtu answer with stray bytes behind it", MODE_RTU,
         Join(RtuFrame(HexBytes("01 03 04 12 34 56 78")), strayRtu), -1, "04 12 34 56 78", BAD_CRC},
        {"ascii answer with stray bytes behind it", MODE_ASCII,
         Join(AsciiFrame(HexBytes("01 03 04 12 34 56 78")), strayAscii), -1, "04 12 34 56 78", BAD_CRC},
        {"rtu exception with stray bytes behind it", MODE_RTU, Join(RtuFrame(HexBytes("01 83 02")), strayRtu),
         -1, "Недействительный адрес", BAD_CRC},
        {"rtu answer with pauses shorter than the silence", MODE_RTU, RtuFrame(HexBytes("01 03 02 00 2A")), 40,
         "02 00 2A", "02 00 2A"},
        {"ascii answer with pauses shorter than the silence", MODE_ASCII, AsciiFrame(HexBytes("01 03 02 00 2A")),
         15, "02 00 2A", "02 00 2A"},
        // The byte count promises more than came: no early end, the silence ends it as before.
        {"rtu byte count longer than the bytes sent", MODE_RTU, RtuFrame(HexBytes("01 03 06 00 01")), -1,
         "06 00 01", "06 00 01"},
        {"rtu garbage before the answer", MODE_RTU, Join(HexBytes("AA 55 AA"), RtuFrame(HexBytes("01 03 02 00 01"))),
         -1, BAD_CRC, BAD_CRC},
        {"ascii garbage before the answer", MODE_ASCII,
         Join(TextBytes("zz"), AsciiFrame(HexBytes("01 03 02 00 01"))), -1, BAD_CRC, BAD_CRC},
    };
}

// A device protocol object over a real link to a scripted peer, with one attempt per request.
class DeviceOnLine
{
protected:
    // baud 0 keeps the line's usual speed.
    void OpenOn(ETransport transport, int mode, bool earlyEnd, uint16_t delBytesMax, uint32_t baud = 0)
    {
        peer = MakePeer(transport);
        conn = MakeConnection(transport, &ctx, &ctx.RunningFlag());
        auto param = MakeParam(transport, *peer, 1000, delBytesMax);
        if (baud != 0)
            static_cast<CChannelParamCOM&>(*param).baud = baud;
        ASSERT_EQ(conn->SetParam(*param), 1);
        ASSERT_EQ(conn->Open(), 1) << ctx.GetLastErrorText().toStdString();
        conn->SetAnswerEndsAtLength(earlyEnd);
        task = CParamTaskIO();
        task.num_net = 1;
        task.cnt_rep = 0;
        task.modbus_mode = mode;
        task.param = std::move(param);
        device = std::make_unique<CDeviceIO_RZK>(&ctx, task, conn.get(), 1);
    }

    // The answer's data, or the last error text when the transaction failed.
    std::string Exchange(int mode, uint16_t registers = 2)
    {
        CMBFraneRDRegisters req(mode, 1, 0, registers);
        CMBFrameAnswerBase ans;
        if (!device->Transact(&req, &ans))
            return ctx.GetLastErrorText().toStdString();
        return dks_test::ToHex(ans.Data());
    }

    RecordingContext ctx;
    CParamTaskIO task;
    std::unique_ptr<dks_test::ScriptedPeer> peer;
    std::unique_ptr<CChannelIOBase> conn;
    std::unique_ptr<CDeviceIO_RZK> device;
};

class AnswerEndTest : public testing::TestWithParam<ETransport>, protected DeviceOnLine
{
protected:
    // A long silence, so that bytes behind an answer are always within it.
    void Open(int mode, bool earlyEnd) { OpenOn(GetParam(), mode, earlyEnd, 300); }
};

TEST_P(AnswerEndTest, EndsAtLengthOrFallsBackToSilence)
{
    for (const SExchangeCase& c : ExchangeCases()) {
        for (bool earlyEnd : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (earlyEnd ? ", early end" : ", silence"));
            Open(c.mode, earlyEnd);
            const Bytes next = Frame(c.mode, "01 03 02 00 63");
            peer->Queue(c.byteGapMs < 0 ? PeerReply::Send(c.reply) : PeerReply::ByteByByte(c.reply, c.byteGapMs));
            peer->Queue(PeerReply::Send(next));
            EXPECT_EQ(Exchange(c.mode), earlyEnd ? c.withEarlyEnd : c.bySilence);
            // Whatever the first answer left on the line is no part of the next one.
            if (earlyEnd) {
                EXPECT_EQ(Exchange(c.mode), "02 00 63");
                EXPECT_EQ(peer->SettledRequestCount(), 2u);
            }
            conn->Close(false);
        }
    }
}

TEST_P(AnswerEndTest, StrayBytesArrivingAfterTheEarlyEndAreDroppedBeforeTheNextRequest)
{
    for (int mode : {MODE_RTU, MODE_ASCII}) {
        SCOPED_TRACE(mode);
        Open(mode, true);
        const Bytes answer = Frame(mode, "01 03 02 00 01");
        const Bytes stray = mode == MODE_RTU ? HexBytes("01 03 02") : TextBytes(":0103");
        // The stray bytes trickle in after the answer has ended.
        peer->Queue(PeerReply::ByteByByte(Join(answer, stray), 10));
        peer->Queue(PeerReply::Send(Frame(mode, "01 03 02 00 02")));
        EXPECT_EQ(Exchange(mode), "02 00 01");
        // They are on our side of the line before the next request goes out.
        ASSERT_TRUE(WaitUntil([&] { return conn->GetRxCount() == static_cast<int>(stray.size()); }));
        EXPECT_EQ(Exchange(mode), "02 00 02");
        conn->Close(false);
    }
}

TEST_P(AnswerEndTest, WithTheEarlyEndOffAnAnswerStillWaitsOutTheSilence)
{
    // The long inter-byte timeout of Open (300 ms) follows every answer by silence; ended at
    // its length, an answer sent at once is back long before that.
    for (bool earlyEnd : {false, true}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        Open(MODE_RTU, earlyEnd);
        peer->Queue(PeerReply::Send(RtuFrame(HexBytes("01 03 02 00 01"))));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Exchange(MODE_RTU), "02 00 01");
        if (earlyEnd)
            EXPECT_LT(MsSince(start), 300);
        else
            EXPECT_GE(MsSince(start), 300);
        conn->Close(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Link, AnswerEndTest, testing::Values(ETransport::Tcp, ETransport::Pty), TransportName);

// On a slow serial line the receive sleeps while the line carries the rest of an answer whose
// header tells its length, instead of waking for every byte. What it gives stays the same.
class SlowLineTest : public testing::Test, protected DeviceOnLine
{
};

TEST_F(SlowLineTest, ALongAnswerIsTakenWholeAndATruncatedOneEndsBySilenceAsBefore)
{
    // 120 register bytes at 2400 bit/s (4.2 ms a character), sent about as fast as the line goes.
    Bytes data = {120};
    for (int i = 0; i < 120; ++i)
        data.push_back(static_cast<uint8_t>(i));
    Bytes header = {0x01, 0x03};
    const Bytes whole = RtuFrame(Join(header, data));
    const Bytes truncated(whole.begin(), whole.end() - 20);
    constexpr uint16_t SILENCE_MS = 1000;
    for (bool earlyEnd : {true, false}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        OpenOn(ETransport::Pty, MODE_RTU, earlyEnd, SILENCE_MS, 2400);
        peer->Queue(PeerReply::ByteByByte(whole, 4));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Exchange(MODE_RTU, 60), dks_test::ToHex(data));
        if (earlyEnd) {
            EXPECT_LT(MsSince(start), static_cast<qint64>(whole.size()) * 5 + SILENCE_MS / 2);
        }
        peer->Queue(PeerReply::ByteByByte(truncated, 4));
        EXPECT_EQ(Exchange(MODE_RTU, 60), BAD_CRC);
        conn->Close(false);
    }
}

TEST_F(SlowLineTest, CancelWakesTheReceiveWhileTheLineCarriesTheRest)
{
    // At 300 bit/s the 252 characters the header announces take 8.4 s on the line.
    OpenOn(ETransport::Pty, MODE_RTU, true, 20000, 300);
    peer->Queue(PeerReply::Send(HexBytes("01 03 FA")));
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled = std::chrono::steady_clock::now();
        ctx.RunningFlag() = 0;
    });
    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 125);
    CMBFrameAnswerBase ans;
    EXPECT_EQ(device->Transact(&req, &ans), 0);
    const auto returned = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_GE(returned, cancelled);
    EXPECT_LT(returned - cancelled, std::chrono::milliseconds(1000)) << "not the line time of the rest";
    conn->Close(false);
}

}  // namespace
