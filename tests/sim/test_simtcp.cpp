/*
 * Tests the regulator simulator over its TCP line by sending raw Modbus requests built with the
 * simtest helpers and checking the answer bytes. The SimTcp fixture starts a simulator with two
 * devices and connects one client line before each test. The simulator's injected faults are added
 * with AddFault, and the next request of the matching device and kind shows the change. Other
 * suites check ASCII framing with its LRC, settings and clock kept in a state file across a
 * restart, and the configurations Start must refuse.
 */
#include "simtestclient.h"

#include "sim/simserver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using dkssim::Bytes;
using dkssim::CRegulatorSim;
using dkssim::EFaultType;
using dkssim::EReqKind;
using dkssim::SFault;
using dkssim::SSimConfig;
using simtest::CLine;

namespace {

// Model 3 at address 1 with serial AB1234 and model 1 at address 2 with serial CD5678; the tests
// below read these serials back from the wire, so changing them breaks those checks.
SSimConfig TwoDevices(bool ascii = false)
{
    SSimConfig c;
    c.tcp = true;
    c.ascii = ascii;
    dkssim::SDeviceSpec a;
    a.model = 3;
    a.address = 1;
    a.serial = "AB1234";
    dkssim::SDeviceSpec b;
    b.model = 1;
    b.address = 2;
    b.serial = "CD5678";
    c.devices = {a, b};
    return c;
}

// Copies the bytes one for one with no decoding, so register text compares directly with string
// literals.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// An RTU frame ends with a CRC-16 over everything before it, low byte first. Frames under 4 bytes
// fail, since they cannot hold an address, a function and two CRC bytes. For the 5-byte exception
// answer, the CRC of bytes 0..2 must equal f[3] | f[4] << 8.
bool CrcHolds(const Bytes& f)
{
    return f.size() >= 4 && dkssim::Crc16(f.data(), f.size() - 2) == (f[f.size() - 2] | (f[f.size() - 1] << 8));
}

class SimTcp : public ::testing::Test
{
protected:
    // ASSERTs here stop the test before its body runs. A zero TcpPort would mean no listening
    // socket.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(TwoDevices(), error)) << error;
        ASSERT_NE(m_sim.TcpPort(), 0);
        ASSERT_TRUE(m_line.ConnectTcp(m_sim.TcpPort()));
    }
    // Reads 16 registers from register 0 of address 1, the identity text. A good answer is 37
    // bytes: address, function, byte count, 32 data bytes and 2 CRC bytes.
    Bytes AskId() { return Ask(simtest::ReadRequest(1, 0, 16)); }
    // A failed send is only an EXPECT, so the read still runs and the test goes on to report what
    // came back.
    Bytes Ask(const Bytes& request)
    {
        EXPECT_TRUE(m_line.Send(request));
        return m_line.ReadRtuAnswer();
    }
    // Adds a one-shot fault (times = 1) on address 1, by default for the identity request, so
    // exactly one later request sees it.
    void Fault(EFaultType type, int value = 0, EReqKind request = EReqKind::Id)
    {
        SFault f;
        f.address = 1;
        f.request = request;
        f.type = type;
        f.value = value;
        f.times = 1;
        m_sim.AddFault(f);
    }

    CRegulatorSim m_sim;
    CLine m_line;
};

TEST_F(SimTcp, AnswersByAddressAndIgnoresOthers)
{
    const Bytes id = AskId();
    ASSERT_TRUE(CrcHolds(id));
    EXPECT_EQ(Text(simtest::RtuReadData(id)).substr(0, 15), "RZK-04M-230  32");
    // Nobody answers address 9; the next request's answer is the first thing that comes.
    EXPECT_TRUE(m_line.Send(simtest::ReadRequest(9, 0, 16)));
    // Register 301 of address 2 holds that device's six serial characters in three registers.
    const Bytes serial = Ask(simtest::ReadRequest(2, 301, 3));
    EXPECT_EQ(Text(simtest::RtuReadData(serial)), "CD5678");
}

// The second client connects while the first is still connected, and its request waits. It gets
// its answer only after the first line closes, and both accepted connections count.
TEST_F(SimTcp, ServesOneClientAtATime)
{
    CLine second;
    ASSERT_TRUE(second.ConnectTcp(m_sim.TcpPort()));
    ASSERT_TRUE(second.Send(simtest::ReadRequest(1, 305, 3)));
    // The first client is still served while the second waits in the queue.
    EXPECT_TRUE(CrcHolds(AskId()));
    m_line.Close();
    EXPECT_EQ(Text(simtest::RtuReadData(second.ReadRtuAnswer())), "AB1234");
    EXPECT_EQ(m_sim.ConnectionCount(), 2u);
}

// Each one-shot fault is used by exactly one identity or serial request, so every step starts from
// the good 37-byte answer, and the last check shows none is left.
TEST_F(SimTcp, FaultsChangeTheAnswerOnce)
{
    const Bytes good = AskId();
    ASSERT_EQ(good.size(), 37u);

    Fault(EFaultType::NoAnswer);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 0, 16)));
    // The identity request got no answer, so the first frame read is the serial one: 3 header
    // bytes, 6 data bytes and 2 CRC bytes make 11.
    EXPECT_EQ(Ask(simtest::ReadRequest(1, 305, 3)).size(), 11u) << "the serial answer comes first";

    Fault(EFaultType::BadChecksum);
    const Bytes bad = AskId();
    EXPECT_EQ(Bytes(bad.begin(), bad.end() - 2), Bytes(good.begin(), good.end() - 2));
    EXPECT_FALSE(CrcHolds(bad));

    // Only the first 18 bytes are sent. The next good AskId shows the remaining 19 never arrived
    // to mix into it.
    Fault(EFaultType::Truncate);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 0, 16)));
    EXPECT_EQ(m_line.ReadCount(18), Bytes(good.begin(), good.begin() + 18));
    EXPECT_EQ(AskId(), good) << "nothing more of the cut answer came";

    // Exception code 4 gives a 5-byte answer: address, function 3 with its high bit set (0x83),
    // the code, and a valid CRC.
    Fault(EFaultType::Exception, 4);
    const Bytes ex = AskId();
    ASSERT_EQ(ex.size(), 5u);
    EXPECT_EQ(ex[1], 0x83);
    EXPECT_EQ(ex[2], 4);
    EXPECT_TRUE(CrcHolds(ex));

    // Three junk bytes come before an otherwise good answer, so 3 + 37 = 40 bytes are read and the
    // tail must equal the good frame.
    Fault(EFaultType::Garbage, 3);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 0, 16)));
    const Bytes junk = m_line.ReadCount(3 + good.size());
    EXPECT_EQ(Bytes(junk.begin() + 3, junk.end()), good);

    Fault(EFaultType::Trailing, 2);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 0, 16)));
    const Bytes trailing = m_line.ReadCount(good.size() + 2);
    EXPECT_EQ(Bytes(trailing.begin(), trailing.begin() + static_cast<long>(good.size())), good);
    EXPECT_EQ(trailing.size(), good.size() + 2);

    // The byte-count field says 32 + 2 = 34 while only 32 data bytes follow. The CRC is computed
    // over the altered frame, so it still holds.
    Fault(EFaultType::LongCount, 2);
    ASSERT_TRUE(m_line.Send(simtest::ReadRequest(1, 0, 16)));
    const Bytes longer = m_line.ReadCount(good.size());
    ASSERT_EQ(longer.size(), good.size());
    EXPECT_EQ(longer[2], good[2] + 2) << "two bytes more promised than sent";
    EXPECT_TRUE(CrcHolds(longer));

    Fault(EFaultType::Pause, 50);
    EXPECT_EQ(AskId(), good) << "all of it, after the pause";

    Fault(EFaultType::Delay, 200);
    EXPECT_EQ(AskId(), good);

    // The answer carries another model's identity text in place of model 3's.
    Fault(EFaultType::WrongId);
    const std::string other = Text(simtest::RtuReadData(AskId()));
    EXPECT_EQ(other.substr(0, 15), "RZK-05M-230  32") << "the next model's text";

    Fault(EFaultType::WrongSerial, 0, EReqKind::Serial);
    EXPECT_EQ(Text(simtest::RtuReadData(Ask(simtest::ReadRequest(1, 305, 3)))), "000000");

    EXPECT_EQ(AskId(), good) << "every fault was used up";
}

// No times are set on this fault, and the two identical reads below show it is not used up.
TEST_F(SimTcp, FaultsHitOnlyTheirDeviceAndRequestKind)
{
    SFault f;
    f.address = 2;
    f.request = EReqKind::CurData;
    f.type = EFaultType::Exception;
    f.value = 6;
    m_sim.AddFault(f);  // every time, from now on
    // Address 1 reading 32 registers at 3100 gets a normal function-3 answer.
    EXPECT_EQ(Ask(simtest::ReadRequest(1, 3100, 32))[1], 3) << "other device";
    // Three registers at 3101 are the clock, a different request kind from current data.
    EXPECT_EQ(Ask(simtest::ReadRequest(2, 3101, 3))[1], 3) << "other request kind";
    EXPECT_EQ(Ask(simtest::ReadRequest(2, 3100, 16))[1], 0x83);
    EXPECT_EQ(Ask(simtest::ReadRequest(2, 3100, 16))[1], 0x83);
    m_sim.ClearFaults();
    EXPECT_EQ(Ask(simtest::ReadRequest(2, 3100, 16))[1], 3);
}

// drop=2 lets two archive answers through and closes the connection on the third archive request.
TEST_F(SimTcp, DropClosesTheConnectionInTheMiddleOfAnArchiveRead)
{
    dkssim::SFault f;
    std::string error;
    ASSERT_TRUE(dkssim::ParseFault("address=1,request=arch,drop=2", f, error)) << error;
    m_sim.AddFault(f);
    const auto last = m_sim.LastArchiveRecord(1);
    ASSERT_TRUE(last);
    // Records are read backwards from the newest one, and r - i is cast back to 16 bits.
    const uint16_t r = static_cast<uint16_t>(*last);
    for (int i = 0; i < 2; ++i) {
        const Bytes a = Ask(simtest::ArchiveRequest(1, {static_cast<uint16_t>(r - i)}));
        ASSERT_EQ(a.size(), 5u + 34) << i;
        // Archive answers use function 20 and carry 34 record bytes after the 3-byte header, plus
        // 2 CRC bytes.
        EXPECT_EQ(a[1], 20);
    }
    ASSERT_TRUE(m_line.Send(simtest::ArchiveRequest(1, {static_cast<uint16_t>(r - 2)})));
    EXPECT_TRUE(m_line.WaitClosed());
    // The line comes back for the next client.
    ASSERT_TRUE(m_line.ConnectTcp(m_sim.TcpPort()));
    // After the reconnect, the same record that caused the drop is now answered in full.
    EXPECT_EQ(Ask(simtest::ArchiveRequest(1, {static_cast<uint16_t>(r - 2)})).size(), 5u + 34);
}

TEST_F(SimTcp, ValveCommandsAndFixedFieldsThroughTheApi)
{
    // 0xFC18 is 64536 unsigned and 64536 − 65536 = −1000 as a signed big-endian register.
    const Bytes cmd{0xFC, 0x18};  // -1000
    const Bytes w = Ask(simtest::WriteRequest(2, 3108, cmd));
    EXPECT_EQ(w[1], 16);
    const auto last = m_sim.LastValveCommand();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->address, 2);
    EXPECT_EQ(last->system, 'A');
    EXPECT_EQ(last->value, -1000);

    // Unknown field names are refused with false. A known name changes the register value shown
    // both on the wire and through ReadRegisters.
    ASSERT_TRUE(m_sim.SetField(1, "err", 0x0110));
    EXPECT_FALSE(m_sim.SetField(1, "no_such_field", 1));
    const Bytes state = simtest::RtuReadData(Ask(simtest::ReadRequest(1, 3107, 1)));
    EXPECT_EQ(simtest::Reg(state, 0), 0x0110);
    EXPECT_EQ(*m_sim.ReadRegisters(1, 3107, 1), state);
}

// The offset is 400 days back. The clock answer holds day, month and year − 2000 in data bytes 3,
// 4 and 5, compared with the device time in local time.
TEST_F(SimTcp, ClockOffsetFromTheApiShowsOnTheWire)
{
    ASSERT_TRUE(m_sim.SetClockOffset(1, -86400 * 400));
    const auto t = m_sim.DeviceTime(1);
    ASSERT_TRUE(t);
    const Bytes clock = simtest::RtuReadData(Ask(simtest::ReadRequest(1, 3101, 3)));
    std::tm lt{};
    const std::time_t when = *t;
    localtime_r(&when, &lt);
    EXPECT_EQ(clock[5], lt.tm_year - 100);
    EXPECT_EQ(clock[4], lt.tm_mon + 1);
    EXPECT_EQ(clock[3], lt.tm_mday);
}

TEST(SimTcpAscii, AsciiFramesWithLrc)
{
    CRegulatorSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(TwoDevices(true), error)) << error;
    CLine line;
    ASSERT_TRUE(line.ConnectTcp(sim.TcpPort()));
    ASSERT_TRUE(line.Send(simtest::ReadRequest(2, 301, 3, true)));
    // ":" 02 03 06 "CD5678" LRC CR LF
    const std::string a = Text(line.ReadAsciiAnswer());
    EXPECT_EQ(a, ":02030643443536373894\r\n");  // LRC: -(0x16C) = 0x94
    // The answer stays the same length and differs only in the last four characters: the two LRC
    // hex digits and CR LF.
    SFault f;
    f.type = EFaultType::BadChecksum;
    f.times = 1;
    sim.AddFault(f);
    ASSERT_TRUE(line.Send(simtest::ReadRequest(2, 301, 3, true)));
    const std::string bad = Text(line.ReadAsciiAnswer());
    EXPECT_EQ(bad.size(), a.size());
    EXPECT_NE(bad, a);
    EXPECT_EQ(bad.substr(0, bad.size() - 4), a.substr(0, a.size() - 4));
}

// The first simulator lives only inside the block, so the second one starts from what the first
// left in the state file.
TEST(SimState, SettingsAndClockSurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SSimConfig c = TwoDevices();
    c.statePath = dir.filePath("sim.state").toStdString();
    Bytes written;
    {
        CRegulatorSim sim;
        std::string error;
        ASSERT_TRUE(sim.Start(c, error)) << error;
        CLine line;
        ASSERT_TRUE(line.ConnectTcp(sim.TcpPort()));
        ASSERT_TRUE(line.Send(simtest::ReadRequest(1, 1300, 94)));
        written = simtest::RtuReadData(line.ReadRtuAnswer());
        // 94 registers make 188 bytes. A write answer is 8 bytes: address, function, start, count
        // and CRC.
        ASSERT_EQ(written.size(), 188u);
        written[5] = 0;     // system B switched off
        written[17] = 77;   // set point
        ASSERT_TRUE(line.Send(simtest::WriteRequest(1, 1300, written)));
        ASSERT_EQ(line.ReadRtuAnswer().size(), 8u);
        // Clock bytes 3, 4 and 5 are day 1, month 6 and year 20, matching the checks after the
        // restart.
        ASSERT_TRUE(line.Send(simtest::WriteRequest(1, 3101, Bytes{0, 0, 12, 1, 6, 20})));
        ASSERT_EQ(line.ReadRtuAnswer().size(), 8u);
    }
    CRegulatorSim again;
    std::string error;
    ASSERT_TRUE(again.Start(c, error)) << error;
    const auto block = again.ReadRegisters(1, 1300, 94);
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)[5], 0);
    EXPECT_EQ((*block)[17], 77);
    const auto clock = again.ReadRegisters(1, 3101, 3);
    EXPECT_EQ((*clock)[5], 20) << "year 2020 from the clock write";
    EXPECT_EQ((*clock)[4], 6);
    // A model change at the same address does not take over the old settings.
    c.devices[0].model = 4;
    CRegulatorSim other;
    ASSERT_TRUE(other.Start(c, error)) << error;
    EXPECT_NE((*other.ReadRegisters(1, 1300, 94))[17], 77);
}

// Each configuration must make Start return false and leave a non-empty error text.
TEST(SimStart, RefusesWhatCannotBeServed)
{
    struct SCase
    {
        const char* what;
        SSimConfig config;
    };
    SSimConfig noLine = TwoDevices();
    noLine.tcp = false;
    SSimConfig twice = TwoDevices();
    twice.devices[1].address = 1;
    SSimConfig remote = TwoDevices();
    remote.tcpHost = "10.0.0.1";
    SSimConfig longSerial = TwoDevices();
    longSerial.devices[0].serial = "1234567";
    SSimConfig modemNoPty = TwoDevices();
    modemNoPty.modem = true;
    for (const SCase& c : {SCase{"no line", noLine}, SCase{"address twice", twice}, SCase{"not loopback", remote},
                           SCase{"serial of 7", longSerial}, SCase{"modem without pty", modemNoPty}}) {
        CRegulatorSim sim;
        std::string error;
        EXPECT_FALSE(sim.Start(c.config, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
