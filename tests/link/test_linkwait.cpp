// Waiting on a line: Cancel wakes a blocked wait, a line that goes away is said at once,
// and a host name is looked up inside the connect deadline.
#include "device/deviceio_rzk.h"
#include "link/channeliocom.h"
#include "link/channeliotcpip.h"
#include "link/hostresolver.h"
#include "link/mbframe.h"
#include "linkfixture.h"
#include "support/pty.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <netdb.h>
#include <poll.h>

using dks_test::HexBytes;
using dks_test::PeerReply;

namespace
{

// Shared tail of two expected error texts in ClosedByDevice: the read failure and the later write
// attempt both end with it, after different prefixes.
const QString ABORTED_10053 = QStringLiteral("# 10053 - \"Преждевременный разрыв соединения.\"");

// Polls with a zero timeout, so it never blocks. poll returns the number of descriptors with any
// event set, so an error or hang-up condition also counts as readable here.
bool IsReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// The order of steps matters. The descriptor starts quiet. Setting the flag to 1 must not signal
// it. Clearing the flag to 0 must make it readable. Drain must make it quiet again, so a later
// clear can be seen afresh.
TEST(RunningFlag, ClearingItSignalsTheWakeEvent)
{
    COperationContext ctx;
    const CWakeEvent& wake = ctx.RunningFlag().WakeEvent();
    ASSERT_GE(wake.Fd(), 0);
    EXPECT_FALSE(IsReadable(wake.Fd()));
    ctx.RunningFlag() = 1;
    EXPECT_FALSE(IsReadable(wake.Fd()));
    ctx.RunningFlag() = 0;
    EXPECT_TRUE(IsReadable(wake.Fd()));
    wake.Drain();
    EXPECT_FALSE(IsReadable(wake.Fd()));
}

// Runs each case once over a TCP peer and once over a pseudo-terminal.
class CancelWaitTest : public testing::TestWithParam<ETransport>
{
};

// The worker opens and waits with 20 s open and answer timeouts. The main thread clears the
// running flag and expects the wait to end within 1 s, return 0 and record no error.
TEST_P(CancelWaitTest, CancelEndsALongWaitAtOnceAndQuietly)
{
    auto peer = MakePeer(GetParam());
    auto param = MakeParam(GetParam(), *peer, 20000, 20000);
    RecordingContext ctx;
    // opened is 0 while Open has not finished, 1 after success and -1 after failure. waited stays
    // -1 if WaitAnswer never ran.
    std::atomic<int> opened{0};
    std::atomic<int> waited{-1};
    WorkerThread worker([&] {
        // The connection is built on the worker thread but shares the context's running flag, so
        // clearing the flag from the main thread reaches the blocked wait.
        auto conn = MakeConnection(GetParam(), &ctx, &ctx.RunningFlag());
        opened = conn->SetParam(*param) && conn->Open() ? 1 : -1;
        if (opened == 1)
            waited = conn->WaitAnswer(1);
    });
    // Waits for Open to finish either way before cancelling; otherwise the cancel could land in
    // Open rather than in WaitAnswer.
    ASSERT_TRUE(WaitUntil([&] { return opened != 0; }));
    ASSERT_EQ(opened, 1) << ctx.GetLastErrorText().toStdString();
    const auto cancelled = std::chrono::steady_clock::now();
    ctx.RunningFlag() = 0;
    ASSERT_TRUE(worker.Wait(5000));
    EXPECT_LT(MsSince(cancelled), 1000) << "not the 20 s answer timeout";
    EXPECT_EQ(waited, 0);
    EXPECT_TRUE(ctx.Errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Link, CancelWaitTest, testing::Values(ETransport::Tcp, ETransport::Pty), TransportName);

// A connection to a scripted peer with a long answer timeout.
class ClosedByDevice : public testing::Test
{
protected:
    // An ASSERT failing here ends the test before its body runs. The task keeps its own copy of
    // the parameters, with network address 1 and RTU framing, for the CDeviceIO_RZK built in each
    // test.
    void SetUp() override
    {
        CChannelParamTCPIP p;
        p.ip = QStringLiteral("127.0.0.1");
        p.port = peer.Port();
        p.del_open = 5000;
        p.del_answ = 5000;
        p.del_bytes_max = 300;
        ASSERT_EQ(conn.SetParam(p), 1);
        ASSERT_EQ(conn.Open(), 1);
        task.num_net = 1;
        task.modbus_mode = ModBus::MODE_RTU;
        task.param = std::make_unique<CChannelParamTCPIP>(p);
    }

    // Members are built in declaration order, so ctx exists before conn takes its address and
    // flag. They are destroyed in reverse, so conn goes before ctx.
    dks_test::TcpScriptedPeer peer;
    RecordingContext ctx;
    CChannelIOTCPIP conn{&ctx, &ctx.RunningFlag()};
    CParamTaskIO task;
};

// cnt_rep 0 gives a single attempt. The peer closes instead of answering. Transact must fail
// within 2.5 s rather than the 5 s answer timeout and mark the line closed. A later Write must
// fail at once with the write-side text.
TEST_F(ClosedByDevice, IsReportedAtOnceNotAfterTheAnswerTimeout)
{
    task.cnt_rep = 0;
    CDeviceIO_RZK device(&ctx, task, &conn, 1);
    peer.Queue(PeerReply::CloseConnection());
    ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 1, 0, 2);
    ModBus::CMBFrameAnswerBase ans;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device.Transact(&req, &ans), 0);
    EXPECT_LT(MsSince(start), 2500) << "not the 5 s answer timeout";
    EXPECT_TRUE(conn.LineClosed());
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Ошибка обмена сокета:\n") + ABORTED_10053);
    // Nothing more goes out on it.
    EXPECT_EQ(conn.Write(req.Frame().data(), req.GetFrameLen()), 0);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Ошибка записи в сокет:\n") + ABORTED_10053);
}

// The peer sends a valid answer and then closes. With either setting of SetAnswerEndsAtLength, the
// answer already received must be returned rather than lost to the close. The data reads 02 00 05:
// byte count 2, then register value 00 05.
TEST_F(ClosedByDevice, AnAnswerBeforeTheCloseIsKeptInEitherMode)
{
    for (bool earlyEnd : {true, false}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        // The first pass uses the connection opened in SetUp. The second reopens it, because each
        // pass ends with Close.
        if (!conn.IsOpen()) {
            ASSERT_EQ(conn.Open(), 1);
        }
        conn.SetAnswerEndsAtLength(earlyEnd);
        CDeviceIO_RZK device(&ctx, task, &conn, 1);
        PeerReply reply = PeerReply::Send(dks_test::RtuFrame(HexBytes("01 03 02 00 05")));
        reply.close = true;
        peer.Queue(reply);
        ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 1, 0, 1);
        ModBus::CMBFrameAnswerBase ans;
        ASSERT_EQ(device.Transact(&req, &ans), 1) << ctx.GetLastErrorText().toStdString();
        EXPECT_EQ(dks_test::ToHex(ans.Data()), "02 00 05");
        conn.Close(false);
    }
}

// The COM port number is mapped onto the pty's slave side. The worker waits, then writes.
// Destroying the pty removes the far end, and both calls must return 0 within 2.5 s with the
// port-unavailable text.
TEST(SerialDeviceGone, IsSaidInOurWords)
{
    auto line = std::make_unique<dks_test::Pty>();
    ASSERT_TRUE(line->IsOpen());
    MapComPort(TEST_COM_PORT, line->SlavePath());
    RecordingContext ctx;
    std::atomic<int> opened{0};
    std::atomic<int> waited{-1};
    std::atomic<int> wrote{-1};
    WorkerThread worker([&] {
        CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
        CChannelParamCOM p;
        p.num_com = TEST_COM_PORT;
        p.del_answ = 5000;
        p.del_bytes_max = 100;
        opened = conn.SetParam(p) && conn.Open() ? 1 : -1;
        if (opened != 1)
            return;
        waited = conn.WaitAnswer(1);
        const uint8_t byte = 0;
        wrote = conn.Write(&byte, 1);
    });
    ASSERT_TRUE(WaitUntil([&] { return opened != 0; }));
    ASSERT_EQ(opened, 1) << ctx.GetLastErrorText().toStdString();
    const auto gone = std::chrono::steady_clock::now();
    line.reset();  // the far end of the cable disappears
    ASSERT_TRUE(worker.Wait(6000));
    EXPECT_LT(MsSince(gone), 2500) << "not the 5 s answer timeout";
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(wrote, 0);
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Порт COM%1 недоступен: устройство отключено от компьютера.").arg(TEST_COM_PORT));
    UnmapComPort(TEST_COM_PORT);
}

// A name server that answers only when told to, played through the resolver's lookup.
class SlowNameServer
{
public:
    // Each lookup counts itself, wakes WaitAsked, and then blocks until Release. The hook captures
    // this, so the object must outlive every call into it.
    SlowNameServer()
    {
        CHostResolver::SetNameLookup([this](const QByteArray&, uint16_t, std::vector<SResolvedAddress>&) {
            std::unique_lock lock(m_lock);
            ++m_asked;
            m_changed.notify_all();
            // wait drops the lock while blocked, so WaitAsked and Release can take it during a
            // pending lookup.
            m_changed.wait(lock, [this] { return m_released; });
            return EAI_AGAIN;
        });
    }
    ~SlowNameServer()
    {
        // Release comes first so that a lookup still blocked can return before the hook is
        // removed.
        Release();
        CHostResolver::SetNameLookup({});
    }
    void Release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // Returns true as soon as one lookup has started, and false if none starts within timeoutMs.
    bool WaitAsked(int timeoutMs)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_asked > 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_asked = 0;
    bool m_released = false;
};

// Puts a host name in the ip field, so Open must resolve it. delOpen is the connect deadline under
// test; the answer and byte delays are short fixed values.
CChannelParamTCPIP NamedParam(const char* host, uint16_t port, uint16_t delOpen)
{
    CChannelParamTCPIP p;
    p.ip = QString::fromLatin1(host);
    p.port = port;
    p.del_open = delOpen;
    p.del_answ = 300;
    p.del_bytes_max = 100;
    return p;
}

const QString TIMED_OUT_10004 =
    QStringLiteral("Ошибка соединения:\n# 10004 - \"Установленное время соединения истекло.\"");

// The name server never answers. With a 300 ms open delay, Open must give up no earlier than 290
// ms and well before 3 s, with the connect-timeout text. This shows the lookup counts against
// del_open.
TEST(HostName, ASlowNameServerIsCutOffByTheConnectDeadline)
{
    SlowNameServer dns;
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(NamedParam("regulator.example", 10001, 300)), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_GE(MsSince(start), 290);
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_EQ(ctx.GetLastErrorText(), TIMED_OUT_10004);
}

// WaitAsked makes sure the lookup is pending before the flag is cleared, so the cancel hits the
// lookup and not the connect. Open must then return 0 within 1 s.
TEST(HostName, CancelEndsTheLookupAtOnce)
{
    SlowNameServer dns;
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(NamedParam("regulator.example", 10001, 0)), 1);
    auto result = std::async(std::launch::async, [&] { return conn.Open(); });
    ASSERT_TRUE(dns.WaitAsked(5000));
    const auto cancelled = std::chrono::steady_clock::now();
    ctx.RunningFlag() = 0;
    ASSERT_EQ(result.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(MsSince(cancelled), 1000) << "not the 25 s connect timeout";
    EXPECT_EQ(result.get(), 0);
}

// Each case installs a hook returning one getaddrinfo error code and checks the text it maps to.
// The lambda holds c by reference, which stays valid because Open runs to completion inside the
// same iteration.
TEST(HostName, LookupFailuresAndALocalName)
{
    const struct
    {
        int gaiCode;
        const char* text;
    } cases[] = {
        {EAI_NONAME, "Ошибка соединения:\n# 10022 - \"Недействительный аргумент. Возможно был указан "
                     "недопустимый IP адрес или имя сервера.\""},
        {EAI_AGAIN, "Ошибка соединения:\n# 11002 - \"Сервер имён не ответил. Проверьте подключение к сети "
                    "или укажите IP адрес.\""},
        {EAI_FAIL, "Ошибка соединения:\n# 11003 - \"Сервер имён не смог найти адрес. Проверьте имя сервера "
                   "или укажите IP адрес.\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gaiCode);
        CHostResolver::SetNameLookup(
            [&](const QByteArray&, uint16_t, std::vector<SResolvedAddress>&) { return c.gaiCode; });
        RecordingContext ctx;
        CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
        ASSERT_EQ(conn.SetParam(NamedParam("regulator.example", 10001, 2000)), 1);
        EXPECT_EQ(conn.Open(), 0);
        EXPECT_EQ(ctx.GetLastErrorText(), QString::fromUtf8(c.text));
    }
    // Removing the hook restores the system lookup for the localhost check that follows.
    CHostResolver::SetNameLookup({});

    // The system's own lookup of a name this machine knows.
    dks_test::TcpScriptedPeer peer;
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(NamedParam("localhost", peer.Port(), 2000)), 1);
    EXPECT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
}

}  // namespace
