/*
 * Tests the TCP/IP channel and its error texts. SocketErrorText and MapSocketError turn platform
 * errno values into numbered texts. CChannelIOTCPIP is driven against loopback peers that refuse,
 * hang or follow a script. The TcpToPeer fixture connects in SetUp, so its tests start with an
 * open connection and check WaitData's two timeouts, the read and write texts, cancellation
 * through the running flag and the traffic observer.
 */
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/socketex.h"
#include "linkfixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

using dks_test::HexBytes;
using dks_test::PeerReply;

namespace
{

// The text Open leaves when the connect deadline passes, or when a running flag owned by the
// connection is cleared mid-connect.
const QString TIMED_OUT_10004 =
    QStringLiteral("Ошибка соединения:\n# 10004 - \"Установленное время соединения истекло.\"");

// delOpen is the connect deadline in ms. del_answ 300 and del_bytes_max 100 are read back by
// ParametersAndTimeouts.
CChannelParamTCPIP LoopbackParam(uint16_t port, uint16_t delOpen = 5000)
{
    CChannelParamTCPIP p;
    p.ip = QStringLiteral("127.0.0.1");
    p.port = port;
    p.del_open = delOpen;
    p.del_answ = 300;
    p.del_bytes_max = 100;
    return p;
}

// An open connection to a scripted peer on loopback.
class TcpToPeer : public testing::Test
{
protected:
    // An ASSERT failing here ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_EQ(conn.SetParam(LoopbackParam(peer.Port())), 1);
        ASSERT_EQ(conn.Open(), 1);
    }

    dks_test::TcpScriptedPeer peer;
    RecordingContext ctx;
    // Declared after ctx because it holds pointers to ctx and its running flag. Members are built
    // in declaration order and destroyed in reverse, so conn goes before ctx and peer.
    CChannelIOTCPIP conn{&ctx, &ctx.RunningFlag()};
};

}  // namespace

// 0 gives an empty text; a known number gives "# n - \"text\"", and 10004 and 10060 share one. An
// unknown number gives just "# 10100", or the platform's words when they are passed. A known
// number ignores passed words.
TEST(SocketErrorText, NumbersAndTexts)
{
    EXPECT_EQ(SocketErrorText(0), QString());
    const struct
    {
        int error;
        const char* text;
    } cases[] = {
        {10004, "# 10004 - \"Установленное время соединения истекло.\""},
        {10060, "# 10060 - \"Установленное время соединения истекло.\""},
        {10022, "# 10022 - \"Недействительный аргумент. Возможно был указан недопустимый IP "
                "адрес или имя сервера.\""},
        {10053, "# 10053 - \"Преждевременный разрыв соединения.\""},
        {10061, "# 10061 - \"Соединение не удалось установить, поскольку целевое устройство "
                "отказалось от него.\""},
        {10013, "# 10013 - \"Отказано в доступе к сети.\""},
        {10049, "# 10049 - \"Требуемый адрес недоступен на этом компьютере.\""},
        {10051, "# 10051 - \"Сеть недоступна. Проверьте подключение к сети.\""},
        {10065, "# 10065 - \"Узел сети недоступен.\""},
        {11002, "# 11002 - \"Сервер имён не ответил. Проверьте подключение к сети или укажите IP адрес.\""},
        {10100, "# 10100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SocketErrorText(c.error), QString::fromUtf8(c.text));
    // Numbers without a text of ours carry the platform's words when there are any.
    EXPECT_EQ(SocketErrorText(10100, QStringLiteral("Permission denied")),
              QStringLiteral("# 10100 - \"Permission denied\""));
    EXPECT_EQ(SocketErrorText(10061, QStringLiteral("ignored")),
              SocketErrorText(10061));
}

// ECONNRESET and EPIPE both become 10053, so a reset read and a broken write give the same text. 0
// stays 0, which SocketErrorText turns into an empty text.
TEST(SocketErrorText, PlatformErrorsMapOntoTheNamedNumbers)
{
    EXPECT_EQ(MapSocketError(EINTR), 10004);
    EXPECT_EQ(MapSocketError(ETIMEDOUT), 10060);
    EXPECT_EQ(MapSocketError(EINVAL), 10022);
    EXPECT_EQ(MapSocketError(ECONNRESET), 10053);
    EXPECT_EQ(MapSocketError(EPIPE), 10053);
    EXPECT_EQ(MapSocketError(ECONNREFUSED), 10061);
    // The common ones without a number of their own in the texts above still get ours.
    EXPECT_EQ(MapSocketError(EADDRNOTAVAIL), 10049);
    EXPECT_EQ(MapSocketError(ENETUNREACH), 10051);
    EXPECT_EQ(MapSocketError(EHOSTUNREACH), 10065);
    EXPECT_EQ(MapSocketError(0), 0);
}

// Before SetParam the answer timeout is 0 and Open fails. Each setter returns the previous value:
// SetDelAnsw(10) gives 0, SetDelAnsw(700) gives 300, and SetDelBytesMax(20) gives 100. SetParam's
// 300 replaces the earlier 10.
TEST(ChannelTCPIP, ParametersAndTimeouts)
{
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    EXPECT_EQ(conn.GetDelAnsw(), 0u);
    EXPECT_EQ(conn.SetDelAnsw(10), 0u);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Не установлены параметры обмена"));

    CChannelParamCOM com;
    // COM parameters are rejected by a TCP/IP channel and leave it without parameters.
    EXPECT_EQ(conn.SetParam(com), 0);
    EXPECT_FALSE(conn.IsParamSet());

    CChannelParamTCPIP tcp = LoopbackParam(1);
    ASSERT_EQ(conn.SetParam(tcp), 1);
    EXPECT_EQ(conn.GetDelAnsw(), 300u);
    EXPECT_EQ(conn.SetDelAnsw(700), 300u);
    EXPECT_EQ(conn.GetDelAnsw(), 700u);
    EXPECT_EQ(conn.SetDelBytesMax(20), 100);
    EXPECT_EQ(conn.GetDelBytesMax(), 20);
}

// The operation text, which names only the address, is recorded before the connect fails; the
// error is the 10061 text after the "connection error" prefix.
TEST(ChannelTCPIP, ConnectRefused)
{
    dks_test::RefusingPort closed;
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(LoopbackParam(closed.Port())), 1);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(ctx.Operations(), QStringList{QStringLiteral("Соединение с: 127.0.0.1")});
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Ошибка соединения:\n# 10061 - \"Соединение не удалось установить, "
                             "поскольку целевое устройство отказалось от него.\""));
}

// An empty address fails in Open, not in SetParam, with the 10022 invalid-argument text.
TEST(ChannelTCPIP, EmptyAddressIsAnInvalidArgument)
{
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    CChannelParamTCPIP p = LoopbackParam(10001);
    p.ip.clear();
    ASSERT_EQ(conn.SetParam(p), 1);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Ошибка соединения:\n# 10022 - \"Недействительный аргумент. Возможно "
                             "был указан недопустимый IP адрес или имя сервера.\""));
}

// Open must wait out the whole 300 ms deadline, then fail with the timed-out text.
TEST(ChannelTCPIP, ConnectGivesUpAtItsDeadline)
{
    dks_test::HangingListener hanging;
    ASSERT_TRUE(hanging.Ready());
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(LoopbackParam(hanging.Port(), 300)), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_GE(MsSince(start), 290);  // whole milliseconds on both clocks
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(ctx.GetLastErrorText(), TIMED_OUT_10004);
}

// Runs once with a flag owned by the connection and once with the context's flag. The test waits
// until Open has logged its operation, then clears the flag, and Open must return 0 within 300 ms.
TEST(ChannelTCPIP, CancelBreaksOffTheConnectAtOnce)
{
    dks_test::HangingListener hanging;
    ASSERT_TRUE(hanging.Ready());
    // del_open 0 stands for 25 s; the cancel must not wait for that.
    for (bool ownFlag : {true, false}) {
        SCOPED_TRACE(ownFlag ? "running flag of the connection" : "running flag of the context");
        RecordingContext ctx;
        std::atomic<int> running{1};
        std::atomic<int>& flag = ownFlag ? running : ctx.RunningFlag();
        CChannelIOTCPIP conn(&ctx, &flag);
        ASSERT_EQ(conn.SetParam(LoopbackParam(hanging.Port(), 0)), 1);
        // The future's destructor waits for Open, so an iteration cannot end with Open still
        // running on conn.
        auto result = std::async(std::launch::async, [&] { return conn.Open(); });
        ASSERT_TRUE(WaitUntil([&] { return !ctx.Operations().isEmpty(); }));
        const auto cancelled = std::chrono::steady_clock::now();
        flag = 0;
        ASSERT_EQ(result.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        EXPECT_LT(MsSince(cancelled), 300);
        EXPECT_EQ(result.get(), 0);
        EXPECT_FALSE(conn.IsOpen());
        // With the context's own flag cleared the text is dropped, as every text after Cancel.
        EXPECT_EQ(ctx.GetLastErrorText(), ownFlag ? TIMED_OUT_10004 : QString());
    }
}

// WaitData(count, first timeout, gap between bytes) returns 1 once count bytes are in, and 0 on a
// timeout. A timeout is not a failure, so LastWaitFailed stays false and no error text is set.
TEST_F(TcpToPeer, WaitDataByTwoTimeouts)
{
    EXPECT_TRUE(WaitUntil([&] { return peer.Connections() == 1; }));

    // Silence: time-out after the first timeout, no text.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn.WaitData(1, 100, 100), 0);
    EXPECT_GE(MsSince(start), 100);
    EXPECT_FALSE(conn.LastWaitFailed());
    EXPECT_EQ(conn.IsRxEmpty(), 1);

    // Four bytes in two parts 60 ms apart: enough with a 500 ms gap allowed, not with 20 ms.
    peer.Send(HexBytes("01 02"));
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        peer.Send(HexBytes("03 04"));
    });
    EXPECT_EQ(conn.WaitData(4, 2000, 500), 1);
    later.join();
    EXPECT_EQ(conn.GetRxCount(), 4);
    uint8_t buf[4] = {};
    ASSERT_EQ(conn.Read(buf, 4), 1);
    EXPECT_EQ(buf[3], 4);

    // Two bytes, then a third 300 ms later: with a 20 ms gap allowed, the wait gives up before the
    // third byte.
    peer.Send(HexBytes("05 06"));
    std::thread slow([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        peer.Send(HexBytes("07"));
    });
    EXPECT_EQ(conn.WaitData(3, 2000, 20), 0);
    slow.join();
    EXPECT_EQ(ctx.GetLastErrorText(), QString());
}

// The queued reply AA BB answers the next request. A read of 0 bytes succeeds; a read of 4 with 2
// waiting fails and names both counts.
TEST_F(TcpToPeer, ReadAndWriteTexts)
{

    const auto frame = HexBytes("01 03 00 00 00 10 44 06");
    peer.Queue(PeerReply::Send(HexBytes("AA BB")));
    ASSERT_EQ(conn.Write(frame.data(), static_cast<unsigned>(frame.size())), 1);
    ASSERT_EQ(conn.WaitData(2, 2000, 200), 1);
    uint8_t buf[4] = {};
    EXPECT_EQ(conn.Read(buf, 0), 1);
    EXPECT_EQ(conn.Read(buf, 4), 0);
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Не все данные считаны...\n(считано:2, необходимо:4)"));
    EXPECT_EQ(peer.Requests(), std::vector<dks_test::Bytes>{frame});

    // The peer goes away: writes fail with the aborted-connection text once the reset is in.
    peer.Queue(PeerReply::CloseConnection());
    ASSERT_EQ(conn.Write(frame.data(), static_cast<unsigned>(frame.size())), 1);
    ASSERT_TRUE(WaitUntil([&] { return conn.Write(frame.data(), 8) == 0; }));
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Ошибка записи в сокет:\n# 10053 - \"Преждевременный разрыв "
                             "соединения.\""));
    // Close still returns 1 on a connection whose writes have failed.
    EXPECT_EQ(conn.Close(true), 1);
    EXPECT_FALSE(conn.IsOpen());
}

// A second Open on an open connection closes the first socket and connects again, so the peer
// counts two connections.
TEST_F(TcpToPeer, ReopenClosesFirstAndCancelledCallsDoNothing)
{
    ASSERT_EQ(conn.Open(), 1);
    EXPECT_TRUE(WaitUntil([&] { return peer.Connections() == 2; }));

    // With the running flag cleared, Write, WaitData, Read and Open each return 0 at once, even
    // WaitData with 5000 ms timeouts. The peer gets no request and no error is recorded. Close
    // still returns 1.
    ctx.RunningFlag() = 0;
    const auto frame = HexBytes("01 03 00 00 00 10 44 06");
    EXPECT_EQ(conn.Write(frame.data(), 8), 0);
    EXPECT_EQ(conn.WaitData(1, 5000, 5000), 0);
    uint8_t byte = 0;
    EXPECT_EQ(conn.Read(&byte, 1), 0);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(conn.Close(true), 1);
    EXPECT_EQ(peer.RequestCount(), 0u);
    EXPECT_TRUE(ctx.Errors().isEmpty());
}

TEST_F(TcpToPeer, TrafficObserverSeesBothDirections)
{
    dks_test::Bytes sent;
    dks_test::Bytes received;
    // out is true for bytes written and false for bytes received; the lambda appends to the
    // matching buffer.
    conn.SetTrafficObserver([&](bool out, const uint8_t* bytes, unsigned count) {
        (out ? sent : received).insert((out ? sent : received).end(), bytes, bytes + count);
    });
    const auto request = HexBytes("01 03 00 00 00 10 44 06");
    peer.Queue(PeerReply::Send(HexBytes("01 83 02 C0 F1")));
    ASSERT_EQ(conn.Write(request.data(), 8), 1);
    ASSERT_EQ(conn.WaitData(5, 2000, 200), 1);
    uint8_t buf[5];
    // The reply is read in two parts, yet the received bytes add up to the whole five-byte reply
    // once.
    ASSERT_EQ(conn.Read(buf, 2), 1);
    ASSERT_EQ(conn.Read(buf + 2, 3), 1);
    EXPECT_EQ(sent, request);
    EXPECT_EQ(dks_test::ToHex(received), "01 83 02 C0 F1");
}
