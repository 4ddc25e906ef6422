/*
 * Tests the simulator on a pseudo-terminal, both as a plain serial line and behind a simulated
 * modem. The fixture starts a CRegulatorSim with one model 3 device at address 1 and routes its
 * log lines into a CLogWatch, whose mutex guards lines that may arrive while the test waits. Tests
 * talk to the pty through CLine or the external mbpoll tool. The mbpoll tests compare its parsed
 * output with registers read straight from the running simulator and are skipped when the tool is
 * absent. The modem tests open the line in SetUp and drive AT commands, data mode, escape and
 * hang-up, with faults added at run time.
 */
#include "simtestclient.h"

#include "sim/simserver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using dkssim::Bytes;
using dkssim::CRegulatorSim;
using dkssim::SSimConfig;
using simtest::CLine;

namespace {

SSimConfig PtyConfig()
{
    SSimConfig c;
    c.pty = true;
    dkssim::SDeviceSpec d;
    d.model = 3;
    d.address = 1;
    d.serial = "AB1234";
    c.devices = {d};
    return c;
}

// Collects the simulator's log lines and waits for one to appear.
class CLogWatch
{
public:
    CRegulatorSim::LogSink Sink()
    {
        // Each line is stored under the mutex, and all waiters are woken to scan again.
        return [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
            m_cv.notify_all();
        };
    }
    // Scans every line seen so far, so a line logged before the call still counts; gives up after
    // 10 seconds.
    bool WaitFor(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& l : m_lines)
                if (l.find(text) != std::string::npos)
                    return true;
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
};

// mbpoll's register lines "[N]: \tVALUE" as numbers, by register.
std::map<int, long> MbpollValues(const QString& out)
{
    std::map<int, long> values;
    // Matches lines such as "[3100]: \t42" or a hex value, with an optional bracketed signed value
    // after it that is ignored. Base 0 in toLong reads both 0x hex and decimal.
    static const QRegularExpression re(QStringLiteral(R"(^\[(\d+)\]:\s+(0x[0-9A-Fa-f]+|\d+)(\s+\(-?\d+\))?\s*$)"),
                                       QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        values[m.captured(1).toInt()] = m.captured(2).toLong(nullptr, 0);
    }
    return values;
}

QString Mbpoll(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("mbpoll"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    if (exitCode)
        *exitCode = p.exitCode();
    // stderr is appended to stdout so error text, such as an exception name, can be searched as
    // well.
    return QString::fromLatin1(p.readAllStandardOutput() + p.readAllStandardError());
}

class SimPty : public ::testing::Test
{
protected:
    void Start(const SSimConfig& c)
    {
        // The sink is set before Start so that lines logged during startup are caught too.
        m_sim.SetLogSink(m_log.Sink());
        std::string error;
        ASSERT_TRUE(m_sim.Start(c, error)) << error;
        ASSERT_FALSE(m_sim.PtyPath().empty());
    }
    CLogWatch m_log;
    CRegulatorSim m_sim;
};

TEST_F(SimPty, MbpollReadsIdentificationAndCurrentData)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        GTEST_SKIP() << "mbpoll is not installed";
    Start(PtyConfig());
    const QString pty = QString::fromStdString(m_sim.PtyPath());
    // -1 polls once, -0 numbers registers from 0 as the simulator does, so -r 3100 is register
    // 3100, and -o 5 sets the timeout.
    const QStringList common = {"-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-1", "-0", "-o", "5"};

    int rc = -1;
    const auto id = MbpollValues(Mbpoll(common + QStringList{"-r", "0", "-c", "16", "-t", "4:hex", pty}, &rc));
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(id.size(), 16u);
    // The identification does not change, so one direct read gives the expected values.
    const Bytes expected = *m_sim.ReadRegisters(1, 0, 16);
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(id.at(r), simtest::Reg(expected, static_cast<size_t>(r))) << r;

    // Current data moves with the clock: each register must be what the simulator served
    // just before or just after mbpoll read it.
    const Bytes before = *m_sim.ReadRegisters(1, 3100, 32);
    const auto cur = MbpollValues(Mbpoll(common + QStringList{"-r", "3100", "-c", "32", "-t", "4", pty}, &rc));
    const Bytes after = *m_sim.ReadRegisters(1, 3100, 32);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(cur.size(), 32u);
    for (int r = 0; r < 32; ++r) {
        const long v = cur.at(3100 + r);
        EXPECT_TRUE(v == simtest::Reg(before, static_cast<size_t>(r)) || v == simtest::Reg(after, static_cast<size_t>(r)))
            << "register " << 3100 + r << " read " << v;
    }
}

TEST_F(SimPty, MbpollWritesTheClockAndMeetsExceptions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        GTEST_SKIP() << "mbpoll is not installed";
    Start(PtyConfig());
    const QString pty = QString::fromStdString(m_sim.PtyPath());
    const QStringList common = {"-m", "rtu", "-a", "1", "-b", "19200", "-P", "none", "-1", "-0", "-o", "5"};
    // Three registers in one write (function 16): 0 s 0 min, 12 h 1st, June 2020.
    int rc = -1;
    // The three clock registers, high byte first: 0 gives seconds and minutes 0, (12<<8)|1 = 3073
    // gives hour 12 and day 1, and (6<<8)|20 = 1556 gives month 6 and year 20.
    Mbpoll(common + QStringList{"-r", "3101", "-t", "4", pty, "0", QString::number((12 << 8) | 1),
                                QString::number((6 << 8) | 20)},
           &rc);
    EXPECT_EQ(rc, 0);
    const Bytes clock = *m_sim.ReadRegisters(1, 3101, 3);
    // Only bytes 2 to 5 are checked, because the seconds and minutes in bytes 0 and 1 may have
    // moved on since the write.
    EXPECT_EQ(clock[2], 12);
    EXPECT_EQ(clock[3], 1);
    EXPECT_EQ(clock[4], 6);
    EXPECT_EQ(clock[5], 20);
    // A register outside every area: illegal data address, which mbpoll reports.
    const QString out = Mbpoll(common + QStringList{"-r", "5000", "-c", "2", "-t", "4", pty}, &rc);
    // An exception answer makes mbpoll exit with a non-zero code.
    EXPECT_NE(rc, 0);
    EXPECT_TRUE(out.contains(QStringLiteral("Illegal data address"), Qt::CaseInsensitive)) << out.toStdString();
}

TEST_F(SimPty, PacedLineWithGapsStillCarriesWholeFrames)
{
    SSimConfig c = PtyConfig();
    // A 2 ms gap between bytes and a 10 ms delay before answering; the client must still receive
    // one whole ASCII frame through CR LF.
    c.interByteGapMs = 2;
    c.answerDelayMs = 10;
    c.ascii = true;
    Start(c);
    CLine line;
    ASSERT_TRUE(line.OpenPty(m_sim.PtyPath(), 9600));
    // Registers 305 to 307 hold the six-character serial, two characters per register.
    ASSERT_TRUE(line.Send(simtest::ReadRequest(1, 305, 3, true)));
    const Bytes a = line.ReadAsciiAnswer();
    // LRC: 0x01 + 0x03 + 0x06 + "AB1234" = 0x157, negated 0xA9.
    EXPECT_EQ(std::string(a.begin(), a.end()), ":010306414231323334A9\r\n");
}

TEST_F(SimPty, LinkPointsAtThePtyAndIsRemovedAtStop)
{
    QTemporaryDir dir;
    SSimConfig c = PtyConfig();
    c.ptyLink = dir.filePath(QStringLiteral("ttyRZK")).toStdString();
    Start(c);
    char target[256] = {};
    // readlink does not add a terminator, so one byte of the zero-filled buffer is kept free.
    ASSERT_GT(readlink(c.ptyLink.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), m_sim.PtyPath());
    CLine line;
    ASSERT_TRUE(line.OpenPty(c.ptyLink));
    ASSERT_TRUE(line.Send(simtest::ReadRequest(1, 0, 16)));
    // 16 registers answer as 3 header bytes, 32 data bytes and 2 CRC bytes: 37.
    EXPECT_EQ(line.ReadRtuAnswer().size(), 37u);
    m_sim.Stop();
    struct stat st{};
    // lstat looks at the link itself, not at the pty it pointed to, so failure means the link is
    // gone.
    EXPECT_NE(lstat(c.ptyLink.c_str(), &st), 0);
}

TEST(SimPtyLink, DoesNotReplaceARealFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("precious"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    SSimConfig c = PtyConfig();
    c.ptyLink = file.toStdString();
    CRegulatorSim sim;
    std::string error;
    // The link path is an existing regular file, so Start must refuse and leave the file's
    // contents intact.
    EXPECT_FALSE(sim.Start(c, error));
    EXPECT_NE(error.find("refusing"), std::string::npos) << error;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

class SimModem : public SimPty
{
protected:
    void SetUp() override
    {
        SSimConfig c = PtyConfig();
        c.modem = true;
        // A short dial delay and guard time keep the tests quick; Guard's 250 ms sleep exceeds the
        // 100 ms guard.
        c.modemConfig.dialDelayMs = 50;
        c.modemConfig.guardMs = 100;
        // These numbers get fixed dial outcomes; other numbers such as 5551234 and 1 connect in
        // the tests below.
        c.modemConfig.outcomes["111"] = dkssim::EDialOutcome::Busy;
        c.modemConfig.outcomes["222"] = dkssim::EDialOutcome::NoCarrier;
        c.modemConfig.outcomes["333"] = dkssim::EDialOutcome::NoDialtone;
        c.modemConfig.outcomes["444"] = dkssim::EDialOutcome::Silent;
        Start(c);
        // The line is opened only after Start, once the pty path exists.
        ASSERT_TRUE(m_line.OpenPty(m_sim.PtyPath()));
    }
    std::string Say(const std::string& command, const std::string& until)
    {
        // Commands end with CR alone, and the reply is read through the given text.
        EXPECT_TRUE(m_line.SendText(command + "\r"));
        return m_line.ReadUntil(until);
    }
    // The silence a modem needs around "+++"; part of the protocol, not a wait for luck.
    void Guard() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }

    CLine m_line;
};

TEST_F(SimModem, CommandModeEchoAndResultCodes)
{
    // With echo on the command comes back with its CR, then the result is framed as CR LF, text,
    // CR LF.
    EXPECT_EQ(Say("AT", "OK\r\n"), "AT\r\r\nOK\r\n") << "echo on, word results";
    EXPECT_EQ(Say("ATE0", "OK\r\n"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(Say("AT", "OK\r\n"), "\r\nOK\r\n") << "echo off";
    // With ATV0 results are digits ended by CR alone: 0 for OK, and 7 for the busy number on the
    // next line.
    EXPECT_EQ(Say("ATV0", "0\r"), "0\r") << "digit results";
    EXPECT_EQ(Say("ATD111", "\r"), "7\r");
    EXPECT_EQ(Say("ATV1", "OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Say("ATD111", "BUSY\r\n"), "\r\nBUSY\r\n");
    EXPECT_EQ(Say("ATD222", "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(Say("ATD333", "NO DIALTONE\r\n"), "\r\nNO DIALTONE\r\n");
    EXPECT_EQ(Say("ATX4", "OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Say("ATY", "ERROR\r\n"), "\r\nERROR\r\n");
    // A number that rings out: no reply at all, and the modem takes commands again.
    ASSERT_TRUE(m_line.SendText("ATD444\r"));
    // No reply comes, so the log line is the only sign that the dial has ended.
    ASSERT_TRUE(m_log.WaitFor("dial left unanswered"));
    EXPECT_EQ(Say("AT", "OK\r\n"), "\r\nOK\r\n");
}

TEST_F(SimModem, DataModeEscapeAndHangUp)
{
    EXPECT_EQ(Say("ATE0", "OK\r\n"), "ATE0\r\r\nOK\r\n");
    EXPECT_NE(Say("ATD5551234", "CONNECT 9600\r\n").find("CONNECT"), std::string::npos);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 305, 3)));
    // In data mode RTU frames pass through to the device at address 1.
    const Bytes serial = simtest::RtuReadData(m_line.ReadRtuAnswer());
    EXPECT_EQ(std::string(serial.begin(), serial.end()), "AB1234");
    // Guard gives the silence needed before +++, so the three characters are taken as the escape
    // and not as data.
    Guard();
    ASSERT_TRUE(m_line.SendText("+++"));
    EXPECT_EQ(m_line.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Say("ATH", "OK\r\n"), "\r\nOK\r\n");
    // After ATH there is no call left that ATO could return to.
    EXPECT_EQ(Say("ATO", "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n") << "nothing to go back to";
}

TEST_F(SimModem, DropFaultLosesTheCarrier)
{
    dkssim::SFault f;
    std::string error;
    // With drop=1 the first matching archive request is still answered, and the next one loses the
    // carrier.
    ASSERT_TRUE(dkssim::ParseFault("request=arch,drop=1", f, error)) << error;
    m_sim.AddFault(f);
    EXPECT_NE(Say("ATD1", "CONNECT 9600\r\n").find("CONNECT"), std::string::npos);
    // The newest ring position and the one before it are both records that hold history.
    const unsigned last = *m_sim.LastArchiveRecord(1);
    ASSERT_TRUE(m_line.Send(simtest::ArchiveRequest(1, {static_cast<uint16_t>(last)})));
    // One archive record answers as address, function, byte count, 34 bytes and CRC: 39.
    EXPECT_EQ(m_line.ReadRtuAnswer().size(), 39u);
    ASSERT_TRUE(m_line.Send(simtest::ArchiveRequest(1, {static_cast<uint16_t>(last - 1)})));
    EXPECT_NE(m_line.ReadUntil("NO CARRIER\r\n").find("NO CARRIER"), std::string::npos);
    // Back in command mode: a request frame now is just a bad command line.
    EXPECT_NE(Say("AT", "OK\r\n").find("OK"), std::string::npos);
}

}  // namespace
