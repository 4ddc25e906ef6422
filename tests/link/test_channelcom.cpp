/*
 * Tests the COM channel on pseudo-terminals mapped to COM numbers through the program's settings,
 * and the mapping from device names and settings to COM numbers and paths. Each port test maps its
 * pseudo-terminal before opening, opens through a CChannelIOCOM with a recording context, and
 * reads results back from the channel, the line's termios or the recorded error text.
 */
#include "link/channeliocom.h"
#include "link/channelparam.h"
#include "link/serialportmap.h"
#include "linkfixture.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

using dks_test::HexBytes;
using dks_test::PeerReply;

namespace
{

// num_com is narrowed to eight bits; every number used here fits. The 50 ms inter-byte limit is
// what SetDelBytesMax later returns as the old value.
CChannelParamCOM ComParam(unsigned number, uint32_t baud = 115200)
{
    CChannelParamCOM p;
    p.num_com = static_cast<uint8_t>(number);
    p.baud = baud;
    p.del_answ = 300;
    p.del_bytes_max = 50;
    return p;
}

}  // namespace

TEST(ChannelCOM, CharacterTime)
{
    // The expected values match ten bits per character rounded up to whole milliseconds, e.g. 2400
    // baud: 10000/2400 ≈ 4.17 → 5, and 300 baud: 33.3 → 34; baud 0 is expected to give the 9600
    // value, 2.
    const struct
    {
        uint32_t baud;
        unsigned ms;
    } cases[] = {{9600, 2}, {115200, 1}, {2400, 5}, {19200, 1}, {4800, 3}, {300, 34}, {0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CChannelIOCOM::CharTimeMs(c.baud), c.ms) << c.baud;
}

TEST(ChannelCOM, MissingPortNumberAndPath)
{
    RecordingContext ctx;
    CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
    // Clears any mapping left by an earlier run, so COM250 has no path at all.
    UnmapComPort(250);
    ASSERT_EQ(conn.SetParam(ComParam(250)), 1);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Указанный порт COM250 не найден"));

    // A mapped path that does not exist is a missing port too.
    MapComPort(249, "/dev/dks-test-no-such-tty-" + std::to_string(::getpid()));
    ASSERT_EQ(conn.SetParam(ComParam(249)), 1);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Указанный порт COM249 не найден"));
    UnmapComPort(249);
}

TEST(ChannelCOM, PortHeldByAnotherProgramIsBusy)
{
    dks_test::PtyScriptedPeer line;
    MapComPort(TEST_COM_PORT, line.SlavePath());
    RecordingContext ctx;
    CChannelIOCOM first(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(first.SetParam(ComParam(TEST_COM_PORT)), 1);
    ASSERT_EQ(first.Open(), 1) << ctx.GetLastErrorText().toStdString();

    CChannelIOCOM second(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(second.SetParam(ComParam(TEST_COM_PORT)), 1);
    // The second open of the same path fails while the first holds it, with a busy error text
    // naming COM201.
    EXPECT_EQ(second.Open(), 0);
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Отказано в доступе.\nПорт COM201 занят другой программой..."));

    // Once the first lets go, the port can be opened again.
    first.Close(true);
    EXPECT_EQ(second.Open(), 1) << ctx.GetLastErrorText().toStdString();
}

TEST(ChannelCOM, ParametersAreNeededAndOfTheRightKind)
{
    RecordingContext ctx;
    CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Не установлены параметры порта связи"));
    EXPECT_EQ(conn.SetParam(CChannelParamTCPIP()), 0);
    EXPECT_EQ(conn.SetParam(CChannelParamModem()), 0);
    EXPECT_FALSE(conn.IsParamSet());
    // Before parameters are set SetDelBytesMax returns 0; afterwards it returns the previous
    // value, 50 from ComParam, while GetDelBytesMax reports the new 5.
    EXPECT_EQ(conn.SetDelBytesMax(5), 0);
    EXPECT_EQ(conn.SetParam(ComParam(3)), 1);
    EXPECT_EQ(conn.SetDelBytesMax(5), 50);
    EXPECT_EQ(conn.GetDelBytesMax(), 5);
}

TEST(ChannelCOM, LineSettingsReachTheDevice)
{
    const struct
    {
        uint32_t baud;
        speed_t speed;
        uint8_t paritet;
        uint8_t stop_bits;
    } cases[] = {{9600, B9600, 0, 2}, {115200, B115200, 0, 0}, {2400, B2400, 0, 0}};
    // A pseudo-terminal has no parity (the kernel clears it), so only "none" can be seen here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        dks_test::PtyScriptedPeer line;
        MapComPort(TEST_COM_PORT, line.SlavePath());
        RecordingContext ctx;
        CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
        CChannelParamCOM p = ComParam(TEST_COM_PORT, c.baud);
        p.paritet = c.paritet;
        p.stop_bits = c.stop_bits;
        ASSERT_EQ(conn.SetParam(p), 1);
        ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
        // The settings are read from the slave side the peer holds, which shows what the open
        // applied to the device.
        termios tio{};
        ASSERT_EQ(::tcgetattr(line.SlaveFd(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.paritet != 0);
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.paritet == 1);
        // stop_bits 2 is expected to set two stop bits; 0 is expected to leave one.
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stop_bits == 2);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    }
}

TEST(ChannelCOM, WriteReadAndStaleInputIsPurgedOnOpen)
{
    dks_test::PtyScriptedPeer line;
    MapComPort(TEST_COM_PORT, line.SlavePath());
    // Bytes on the line before the port is opened are dropped by the open.
    line.Send(HexBytes("EE EE EE"));
    RecordingContext ctx;
    CChannelIOCOM conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ComParam(TEST_COM_PORT)), 1);
    // Waiting until the stale bytes are written makes sure they are already on the line when Open
    // runs, so the empty receive buffer shows the purge.
    ASSERT_TRUE(WaitUntil([&] { return line.BytesSent() == 3; }));
    ASSERT_EQ(conn.Open(), 1);
    EXPECT_EQ(conn.IsRxEmpty(), 1);

    const auto request = HexBytes("01 03 00 00 00 10 44 06");
    line.Queue(PeerReply::Send(HexBytes("0A 0B")));
    ASSERT_EQ(conn.Write(request.data(), 8), 1);
    ASSERT_EQ(conn.WaitAnswer(2), 1);
    EXPECT_EQ(conn.GetRxCount(), 2);
    uint8_t buf[4] = {};
    // Asking for 4 bytes when 2 arrived fails with a text naming both counts, yet buf[1] shows the
    // 2 received bytes were still copied.
    EXPECT_EQ(conn.Read(buf, 4), 0);
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Не все данные считаны...\n(считано:2, необходимо:4)"));
    EXPECT_EQ(buf[1], 0x0B);
    EXPECT_EQ(line.Requests(), std::vector<dks_test::Bytes>{request});
    EXPECT_EQ(conn.Close(true), 1);
    EXPECT_FALSE(conn.IsOpen());
    // Once closed, writes fail.
    EXPECT_EQ(conn.Write(request.data(), 8), 0);
}

TEST(SerialPortMap, DeviceNamesGetStableNumbers)
{
    // The expected numbers give each family its own block: ttyS n → n+1 for n up to 31, ttyUSB n →
    // 33+n for n up to 31, ttyACM n → 65+n up to 255 (ttyACM190); anything past a block or of
    // another kind gives 0.
    const struct
    {
        const char* name;
        unsigned number;
    } cases[] = {
        {"ttyS0", 1}, {"/dev/ttyS1", 2}, {"ttyS31", 32}, {"ttyS32", 0},
        {"ttyUSB0", 33}, {"ttyUSB31", 64}, {"ttyACM0", 65}, {"ttyACM190", 255},
        {"ttyACM191", 0}, {"pts/3", 0}, {"ttyAMA0", 0}, {"ttyS", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSerialPortMap::NumberOfDeviceName(QString::fromLatin1(c.name)), c.number)
            << c.name;
}

TEST(SerialPortMap, PortNamesAndTheirOrder)
{
    // Surrounding spaces are trimmed (" COM12 " → 12); numbers outside 1..255, lower case, signs,
    // suffixes and other prefixes give 0.
    const struct
    {
        const char* name;
        unsigned number;
    } cases[] = {{"COM1", 1}, {" COM12 ", 12}, {"COM255", 255}, {"COM256", 0}, {"COM0", 0},
                 {"COM", 0}, {"COM3a", 0}, {"com3", 0}, {"COM+3", 0}, {"LPT1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CSerialPortMap::PortNumberFromName(QString::fromLatin1(c.name)), c.number)
            << c.name;

    // COM names sort by number, not text, so COM10 follows COM2; names that are no COM port come
    // first.
    EXPECT_EQ(SortPortNames({"COM10", "COM2", "COM1"}), (QStringList{"COM1", "COM2", "COM10"}));
    EXPECT_EQ(SortPortNames({"COM3", "bad", "COM1", "junk"}),
              (QStringList{"bad", "junk", "COM1", "COM3"}));
}

TEST(SerialPortMap, SettingsAddAndOverridePorts)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("ports.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("SerialPorts/COM10"), QStringLiteral("/dev/pts/10"));
    settings.setValue(QStringLiteral("SerialPorts/COM2"), QStringLiteral("/dev/pts/2"));
    settings.setValue(QStringLiteral("SerialPorts/COM1"), QStringLiteral("/dev/ttyUSB9"));
    settings.setValue(QStringLiteral("SerialPorts/COM0"), QStringLiteral("/dev/ignored"));
    settings.setValue(QStringLiteral("SerialPorts/Port7"), QStringLiteral("/dev/ignored"));
    settings.setValue(QStringLiteral("SerialPorts/COM5"), QString());

    CSerialPortMap map;
    map.Add(1, QStringLiteral("/dev/ttyS0"));
    map.Add(3, QStringLiteral("/dev/ttyS2"));
    // Settings entries override added ports (COM1 now points at ttyUSB9) and add new ones; COM0,
    // keys that are no COM name and an empty path are left out, so COM5 has no path.
    map.AddSettings(settings);
    EXPECT_EQ(map.Names(), (QStringList{"COM1", "COM2", "COM3", "COM10"}));
    EXPECT_EQ(map.PathOf(1), QStringLiteral("/dev/ttyUSB9"));
    EXPECT_EQ(map.PathOf(10), QStringLiteral("/dev/pts/10"));
    EXPECT_EQ(map.PathOf(5), QString());
    EXPECT_EQ(map.PathOf(0), QString());
}

TEST(SerialPortMap, UserSettingsReachTheProgramsPortList)
{
    // Uses the settings MapComPort writes, showing the program's own port list and system map pick
    // them up; both entries are removed at the end so later runs start clean.
    MapComPort(222, "/dev/pts/222");
    MapComPort(22, "/dev/pts/22");
    const QStringList ports = ListSerialPorts();
    EXPECT_TRUE(ports.contains(QStringLiteral("COM22")));
    EXPECT_TRUE(ports.contains(QStringLiteral("COM222")));
    EXPECT_EQ(SortPortNames(ports), ports);
    EXPECT_EQ(CSerialPortMap::FromSystem().PathOf(222), QStringLiteral("/dev/pts/222"));
    UnmapComPort(222);
    UnmapComPort(22);
    EXPECT_FALSE(ListSerialPorts().contains(QStringLiteral("COM222")));
}
