/*
 * Tests the network scan, the connection test and the storing of scan results, plus the pure
 * helpers they rely on (settings order, suggested answer timeout, settings text). Each operation
 * test starts a device simulator on a local TCP port, builds a CScanNetOp or CPingNetOp from a
 * network record, runs it to completion with COperationFrame::Exec and then checks the operation's
 * accessors. The ScanStore fixture opens a temporary SQLite database holding one object, one
 * network and one device. AddFoundDevices and the Store* helpers then change that database, and
 * LoadNetworkGroup reads it back.
 */
#include "operations/linesettings.h"
#include "operations/opresult.h"
#include "operations/pingnetop.h"
#include "operations/scannetop.h"
#include "operations/scanstore.h"
#include "qstringprint.h"
#include "simfixture.h"
#include "waitfor.h"

#include "device/modeltable.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>

namespace {

// The network record of a TCP/IP network on the simulator's port.
_PARAM_NET_DEV TcpNet(const SimOnTcp& s, uint32_t answerMs)
{
    _PARAM_NET_DEV net;
    net.name = QStringLiteral("Сеть TCP");
    net.cnt_rep = 2;
    net.modbus_mode = 1;
    net.type_connect = CONNECT_TCPIP;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    net.tcpip.port = s.sim.TcpPort();
    net.tcpip.del_open = 3000;
    // answerMs becomes the answer timeout: the scans pass 1000, and the ping tests pass 150 to 300
    // so that slow replies count as slow.
    net.tcpip.del_answ = answerMs;
    net.tcpip.del_bytes_max = 50;
    return net;
}

// Builds a simulator configuration from (model, address, serial) triples in list order, so tests
// may index config.devices to alter one device.
dkssim::SSimConfig Devices(std::initializer_list<std::tuple<int, int, const char*>> devices)
{
    dkssim::SSimConfig c;
    for (const auto& [model, address, serial] : devices)
        c.devices.push_back(SimOnTcp::Device(model, address, serial));
    return c;
}

TEST(NetScan, FindsExactlyTheDevicesPresentOverTcp)
{
    SimOnTcp s(Devices({{1, 2, "SCAN02"}, {4, 5, "SCAN05"}, {7, 11, "SCAN11"}}));
    ASSERT_TRUE(s.started);
    // Addresses 1 to 12 inclusive, which gives 12 probes below; the last field asks for the
    // settings sweep, which a TCP/IP network reduces to one pass.
    CScanNetOp op(TcpNet(s, 1000), {1, 12, 100, true});
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    const std::vector<SFoundDevice>& found = op.GetFound();
    // The expected arrays are indexed like found, so the scan must report devices by rising
    // address: 2, 5, 11.
    ASSERT_EQ(found.size(), 3u);
    const int addresses[] = {2, 5, 11};
    const int models[] = {1, 4, 7};
    const char* serials[] = {"SCAN02", "SCAN05", "SCAN11"};
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].address, addresses[i]);
        EXPECT_EQ(found[i].type_dev, models[i]);
        EXPECT_EQ(found[i].model, GetDevTypeName(models[i]));
        EXPECT_EQ(found[i].serNum, QString::fromLatin1(serials[i]));
        // idStr is the device's raw identification text; mapping it back must give the same type
        // name as type_dev.
        EXPECT_EQ(IdStrToDevTypeName(found[i].idStr), GetDevTypeName(models[i])) << found[i].idStr.toStdString();
        // On localhost a reply takes well under 100 ms but never zero.
        EXPECT_GT(found[i].replyMs, 0.0);
        EXPECT_LT(found[i].replyMs, 100.0);
        EXPECT_EQ(found[i].settings.modbus_mode, 1);
        // Baud 0 marks settings without a serial speed, as a TCP/IP network has.
        EXPECT_EQ(found[i].settings.baud, 0u);
    }
    // TCP/IP has no line settings to sweep: one pass over the range.
    EXPECT_EQ(op.GetSettingsTried(), 1);
    // One probe per address in the single pass: 12 - 1 + 1 = 12.
    EXPECT_EQ(op.GetProbeCount(), 12);
    EXPECT_FALSE(op.FoundOtherSettings());
}

TEST(NetScan, AnIdentificationOfAnotherMakerIsListedWithoutModel)
{
    dkssim::SSimConfig c = Devices({{3, 4, "OTHER4"}});
    // Replaces the identification text with one the model table does not know; the scan still
    // lists the device, with type 0 and no serial number.
    c.devices[0].idText = "XYZ-99 converter";
    SimOnTcp s(c);
    ASSERT_TRUE(s.started);
    CScanNetOp op(TcpNet(s, 1000), {3, 5, 100, false});
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    ASSERT_EQ(op.GetFound().size(), 1u);
    EXPECT_EQ(op.GetFound()[0].type_dev, 0);
    EXPECT_EQ(op.GetFound()[0].model, GetDevTypeName(0));
    EXPECT_EQ(op.GetFound()[0].idStr, QStringLiteral("XYZ-99 converter"));
    EXPECT_TRUE(op.GetFound()[0].serNum.isEmpty());
}

TEST(NetScan, CancelEndsTheScanWithWhatWasFound)
{
    SimOnTcp s(Devices({{2, 1, "CANC01"}}));
    ASSERT_TRUE(s.started);
    // The whole range 1 to 247 with a 1000 ms answer timeout would take minutes, because every
    // empty address times out; the cancel must cut it short.
    CScanNetOp op(TcpNet(s, 1000), {1, 247, 100, false});
    COperationFrame frame;
    // Exec blocks this thread, so the cancel comes from a second thread once progress reaches 3
    // probes, after address 1 has been probed.
    std::thread canceller([&frame] {
        WaitFor([&frame] { return frame.GetProgressPos() >= 3; });
        frame.RequestCancel();
    });
    // A cancelled scan still keeps the devices it found before the cancel.
    EXPECT_EQ(frame.Exec(op), OP_RESULT_CANCEL);
    canceller.join();
    EXPECT_LT(op.GetProbeCount(), 247);
    ASSERT_EQ(op.GetFound().size(), 1u);
    EXPECT_EQ(op.GetFound()[0].address, 1);
}

TEST(NetScan, SettingsOrderStartsWithTheNetworksOwnAndCoversEveryCombination)
{
    struct Case
    {
        int kind;
        bool sweep;
        size_t count;
    };
    // A sweep gives speeds × parities × framings: 4 × 3 × 2 = 24 for COM and 8 × 3 × 2 = 48 for a
    // modem; without a sweep, and always for TCP/IP, only the network's own settings are used.
    const Case cases[] = {
        {CONNECT_COM, false, 1},   {CONNECT_COM, true, 4 * 3 * 2}, {CONNECT_MODEM, true, 8 * 3 * 2},
        {CONNECT_TCPIP, true, 1},  {CONNECT_MODEM, false, 1},
    };
    for (const Case& c : cases) {
        _PARAM_NET_DEV net;
        net.type_connect = c.kind;
        net.modbus_mode = 0;
        // COM and modem get different values, so the front() check shows that NetLineSettings
        // reads the block matching the connection kind.
        net.com.baud = 19200;
        net.com.paritet = 2;
        net.modem.baud = 2400;
        net.modem.paritet = 1;
        const std::vector<SLineSettings> order = ScanSettingsOrder(net, c.sweep);
        ASSERT_EQ(order.size(), c.count) << c.kind << c.sweep;
        EXPECT_EQ(order.front(), NetLineSettings(net)) << c.kind;
        // Together with the size check, the set of distinct tuples proves each combination appears
        // exactly once.
        std::set<std::tuple<uint32_t, int, int>> distinct;
        for (const SLineSettings& s : order)
            distinct.insert({s.baud, s.paritet, s.modbus_mode});
        EXPECT_EQ(distinct.size(), order.size()) << c.kind;
    }
}

TEST(NetScan, SuggestedAnswerTimeoutIsThreeTimesTheSlowestRoundedUp)
{
    // The expected values are three times the slowest reply, rounded up to a multiple of 50, and
    // never below 100: 33.4 × 3 = 100.2 gives 150, 101 × 3 = 303 gives 350, 420.2 × 3 = 1260.6
    // gives 1300, and 0 gives 100.
    const std::pair<double, uint32_t> cases[] = {
        {0, 100}, {12.5, 100}, {33.3, 100}, {33.4, 150}, {50, 150}, {100, 300}, {101, 350}, {420.2, 1300},
    };
    for (const auto& [slowest, suggested] : cases)
        EXPECT_EQ(SuggestAnswerTimeout(slowest), suggested) << slowest;
}

TEST(NetScan, LineSettingsTexts)
{
    // The fields are speed, parity (2 even, 0 none) and framing (0 ASCII, 1 RTU); a zero speed
    // leaves only the framing.
    EXPECT_EQ(LineSettingsText({19200, 2, 0}), QStringLiteral("19200 бит/с, Чет, ASCII"));
    EXPECT_EQ(LineSettingsText({9600, 0, 1}), QStringLiteral("9600 бит/с, Нет, RTU"));
    EXPECT_EQ(LineSettingsText({0, 0, 1}), QStringLiteral("RTU"));
}

// A group for the connection test: the given devices of the network.
_PARAM_IO_NET_DEVICE_GROUP Group(const _PARAM_NET_DEV& net, std::initializer_list<_PARAM_IO_DEVICE> devices)
{
    _PARAM_IO_NET_DEVICE_GROUP g;
    g.net = net;
    g.devices = devices;
    return g;
}

TEST(NetPing, TellsPerDeviceWhetherItAnsweredAndWhatCameBack)
{
    SimOnTcp s(Devices({{1, 1, "PING01"}, {5, 3, "PING03"}}));
    ASSERT_TRUE(s.started);
    // Entries are address, model, serial and id. The first matches apart from letter case, the
    // second has the right model but a wrong serial, and the third points at an address where no
    // device is.
    const _PARAM_IO_NET_DEVICE_GROUP group = Group(TcpNet(s, 300), {{1, 1, QStringLiteral("ping01"), 10},
                                                                     {3, 5, QStringLiteral("OTHER3"), 11},
                                                                     {4, 2, QStringLiteral("PING04"), 12}});
    CPingNetOp op(group);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    const std::vector<SPingDevResult>& r = op.GetResults();
    ASSERT_EQ(r.size(), 3u);

    EXPECT_EQ(r[0].answers, CPingNetOp::kPingRequests);
    EXPECT_EQ(r[0].model, GetDevTypeName(1));
    EXPECT_EQ(r[0].serNum, QStringLiteral("PING01"));
    EXPECT_TRUE(r[0].modelMatches);
    // PING03 differs from OTHER3, so the second device matches the model only.
    EXPECT_TRUE(r[0].serialMatches);  // serial numbers compare case-less
    EXPECT_GT(r[0].minMs, 0.0);
    EXPECT_LE(r[0].minMs, r[0].meanMs);
    EXPECT_LE(r[0].meanMs, r[0].maxMs);

    EXPECT_EQ(r[1].answers, CPingNetOp::kPingRequests);
    EXPECT_EQ(r[1].serNum, QStringLiteral("PING03"));
    EXPECT_TRUE(r[1].modelMatches);
    EXPECT_FALSE(r[1].serialMatches);

    // The silent device has no model to show, only the no-answer error.
    EXPECT_EQ(r[2].answers, 0);
    EXPECT_EQ(r[2].error, QStringLiteral("Нет ответа от прибора..."));
    EXPECT_TRUE(r[2].model.isEmpty());

    // Two of three answered, and one of the answering devices had a mismatch, namely the wrong
    // serial.
    EXPECT_EQ(op.VerdictText(), QStringLiteral("Ответили не все приборы сети: 2 из 3. "
                                               "Тип или серийный номер не совпали у приборов: 1."));
    // Fast localhost replies within a 300 ms timeout need no suggestion, so the suggestion text
    // stays empty.
    EXPECT_FALSE(op.RepliesAreSlow());
    EXPECT_TRUE(op.SuggestionText().isEmpty());
}

TEST(NetPing, SlowRepliesBringASuggestedAnswerTimeout)
{
    dkssim::SSimConfig c = Devices({{2, 4, "SLOW04"}});
    // The 90 ms delay against a 150 ms timeout makes every reply answer, but slowly.
    c.answerDelayMs = 90;
    SimOnTcp s(c);
    ASSERT_TRUE(s.started);
    const _PARAM_IO_NET_DEVICE_GROUP group = Group(TcpNet(s, 150), {{4, 2, QStringLiteral("SLOW04"), 1}});
    CPingNetOp op(group);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    ASSERT_EQ(op.GetResults().size(), 1u);
    EXPECT_EQ(op.GetResults()[0].answers, CPingNetOp::kPingRequests);
    EXPECT_GE(op.GetResults()[0].minMs, 90.0);
    EXPECT_EQ(op.VerdictText(), QStringLiteral("Связь в порядке: ответили все приборы сети (1 из 1)."));
    ASSERT_TRUE(op.RepliesAreSlow());
    EXPECT_EQ(op.SuggestedTimeout(), SuggestAnswerTimeout(op.SlowestReplyMs()));
    // The slowest reply is at least 90 ms, so the suggestion is at least 3 × 90 = 270, rounded up
    // to 300.
    EXPECT_GE(op.SuggestedTimeout(), 300u);
    EXPECT_TRUE(op.SuggestionText().endsWith(
        QStringLiteral("Рекомендуемое время ожидания ответа: %1 мс.").arg(op.SuggestedTimeout())))
        << op.SuggestionText().toStdString();
}

TEST(NetPing, ALineThatCannotBeOpenedIsTheVerdict)
{
    _PARAM_NET_DEV net;
    {
        // The simulator lives only inside this block, so net ends up pointing at a port nobody
        // listens on.
        SimOnTcp s(Devices({{1, 1, "GONE01"}}));
        ASSERT_TRUE(s.started);
        net = TcpNet(s, 200);
    }  // the port is closed now
    // Caps the failing open attempt at one second.
    net.tcpip.del_open = 1000;
    const _PARAM_IO_NET_DEVICE_GROUP group = Group(net, {{1, 1, QStringLiteral("GONE01"), 1}});
    CPingNetOp op(group);
    COperationFrame frame;
    // A line that cannot be opened is not an operation failure: Exec returns OK, and the failure
    // shows through IsOpened, GetOpenError and the verdict.
    EXPECT_EQ(frame.Exec(op), OP_RESULT_OK);
    EXPECT_FALSE(op.IsOpened());
    // No device is tried when the line did not open.
    EXPECT_TRUE(op.GetResults().empty());
    EXPECT_FALSE(op.GetOpenError().isEmpty());
    EXPECT_EQ(op.VerdictText(), QStringLiteral("Соединение не установлено: %1").arg(op.GetOpenError()));
}

// A database with one object and one TCP/IP network holding one device.
class ScanStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.OpenDB(dir.filePath(QStringLiteral("scan.sqlite"))));
        CObjTreeStore store(db);
        const int obj = store.AddObj(QStringLiteral("Объект"), QString());
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        net.modbus_mode = 1;
        net.type_connect = CONNECT_COM;
        net.com.baud = 9600;
        idNet = store.AddNet(obj, net);
        ASSERT_GT(idNet, 0);
        // Serial HAVE02 with type 1 at address 2, which the first found entry of the test below
        // repeats.
        ASSERT_GT(store.AddDev(idNet, QStringLiteral("HAVE02"), 1, 2), 0);
    }

    // Declared before db, so db is destroyed first and the database is closed before the temporary
    // directory is removed.
    QTemporaryDir dir;
    CPrgSQLiteDBDKS db;
    int idNet = 0;
};

TEST_F(ScanStore, AddsNewDevicesSkipsPresentOnesAndRefusesClashes)
{
    _PARAM_IO_NET_DEVICE_GROUP group;
    ASSERT_TRUE(LoadNetworkGroup(db, idNet, group));
    ASSERT_EQ(group.devices.size(), 1u);
    // Fields run address, type, model name, serial, identification text, reply time and settings.
    const std::vector<SFoundDevice> found = {
        {2, 1, GetDevTypeName(1), QStringLiteral("HAVE02"), {}, 10, {}},   // the network holds it
        {5, 3, GetDevTypeName(3), QStringLiteral("NEW005"), {}, 10, {}},   // new
        {2, 4, GetDevTypeName(4), QStringLiteral("NEW002"), {}, 10, {}},   // address 2 is taken
        {7, 0, GetDevTypeName(0), QString(), QStringLiteral("XYZ"), 10, {}},  // none of ours
        {8, 2, GetDevTypeName(2), QStringLiteral("S8"), {}, 10, {}},       // serial number too short
    };
    CObjTreeStore store(db);
    // One result per found entry, in the same order; group.devices tells which entries the network
    // already holds.
    const std::vector<SFoundAddResult> r = AddFoundDevices(store, idNet, found, group.devices);
    ASSERT_EQ(r.size(), found.size());
    EXPECT_EQ(r[0].outcome, EFoundAdd::Present);
    EXPECT_EQ(r[1].outcome, EFoundAdd::Added);
    EXPECT_GT(r[1].id_dev, 0);
    EXPECT_EQ(r[2].outcome, EFoundAdd::Refused);
    EXPECT_EQ(r[2].error, ETreeEditError::DevClash);
    EXPECT_EQ(r[2].message, QStringLiteral("Устройство этого типа с таким серийным номером уже есть в базе данных, "
                                           "или сетевой адрес уже занят в этой сети приборов."));
    EXPECT_EQ(r[3].outcome, EFoundAdd::UnknownModel);
    EXPECT_EQ(r[4].outcome, EFoundAdd::Refused);
    EXPECT_EQ(r[4].error, ETreeEditError::SerNumInvalid);

    _PARAM_IO_NET_DEVICE_GROUP after;
    ASSERT_TRUE(LoadNetworkGroup(db, idNet, after));
    // Only NEW005 was added; the refused entries and the unknown model left the network unchanged.
    ASSERT_EQ(after.devices.size(), 2u);
    EXPECT_TRUE(IsFoundDevicePresent(found[1], after.devices));
    // Adding the same scan again adds nothing more.
    const std::vector<SFoundAddResult> again = AddFoundDevices(store, idNet, {found[0], found[1]}, after.devices);
    EXPECT_EQ(again[0].outcome, EFoundAdd::Present);
    EXPECT_EQ(again[1].outcome, EFoundAdd::Present);
}

TEST_F(ScanStore, NetworkSettingsAndAnswerTimeoutAreStored)
{
    CObjTreeStore store(db);
    // Speed 19200, even parity, ASCII framing.
    ASSERT_TRUE(StoreNetLineSettings(store, idNet, {19200, 2, 0}));
    ASSERT_TRUE(StoreNetAnswerTimeout(store, idNet, 350));
    _PARAM_NET_DEV net;
    ASSERT_TRUE(store.LoadNet(idNet, net));
    EXPECT_EQ(net.com.baud, 19200u);
    EXPECT_EQ(net.com.paritet, 2);
    EXPECT_EQ(net.modbus_mode, 0);
    // The network is a COM one, so the timeout lands in com.del_answ.
    EXPECT_EQ(net.com.del_answ, 350u);
    EXPECT_EQ(net.name, QStringLiteral("Сеть"));
    // An unknown network id is refused rather than created.
    EXPECT_FALSE(StoreNetAnswerTimeout(store, idNet + 100, 350));
}

}  // namespace
