// What a parameter write puts on the wire: every group made from its fields, the bytes it takes
// over from the block last read, zeros elsewhere; seen in the device's own registers.
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "operations/opresult.h"
#include "simfixture.h"
#include "sim/simdevice.h"
#include "support/regpeer.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"
#include "link/channelparam.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

const SWireLayout& LayoutOf(int type, EParamGroup g)
{
    switch (g) {
    case PARAM_GROUP_SENS:
        return *GetSensLayout(type);
    case PARAM_GROUP_CONT:
        return _CONT_RZK04::Layout();
    case PARAM_GROUP_PUMP:
        return _PUMP_RZK04::Layout();
    case PARAM_GROUP_WEEK:
        return _WEEK_RZK04::Layout();
    default:
        return *GetSystemLayout(type);
    }
}

int AreaOf(EParamGroup g)
{
    switch (g) {
    case PARAM_GROUP_SENS:
        return AREA_SENSORS;
    case PARAM_GROUP_PUMP:
        return AREA_PUMPS;
    case PARAM_GROUP_WEEK:
        return AREA_WEEK;
    case PARAM_GROUP_SYS_B:
        return AREA_SYSTEM_B;
    default:
        return AREA_SYSTEM_A;
    }
}

// A group as the device holds it now, in host order.
QByteArray DeviceGroup(const SimOnTcp& s, int address, int type, EParamGroup g)
{
    const SRegArea area = GetRegArea(type, AreaOf(g));
    const auto wire = s.sim.ReadRegisters(address, area.start, area.count);
    if (!wire)
        return {};
    QByteArray host(reinterpret_cast<const char*>(wire->data()), static_cast<qsizetype>(wire->size()));
    SwapWireFields(reinterpret_cast<uint8_t*>(host.data()), static_cast<size_t>(host.size()), LayoutOf(type, g));
    return host;
}

// The bytes of the time of writing, which the device stamps itself on every write of a group.
bool IsTimeOfWriting(int type, int offset, int size)
{
    const int at = IsSingleLoopModel(type) ? size - 8 : 0;
    return offset >= at && offset < at + 4;
}

// Gives every byte of a group that no setting names a value of the device's own (the time of
// writing aside), so that what a write takes over or clears shows in the registers.
bool HoldOwnBytes(SimOnTcp& s, int type, EParamGroup g)
{
    QByteArray host = DeviceGroup(s, type, type, g);
    if (host.isEmpty())
        return false;
    const std::vector<bool> setting = GetGroupSettingBytes(type, g);
    for (int i = 0; i < host.size(); ++i) {
        if (!setting[static_cast<size_t>(i)] && !IsTimeOfWriting(type, i, host.size()))
            host[i] = static_cast<char>(0x40 + i);
    }
    SwapWireFields(reinterpret_cast<uint8_t*>(host.data()), static_cast<size_t>(host.size()), LayoutOf(type, g));
    const auto* bytes = reinterpret_cast<const uint8_t*>(host.constData());
    return s.sim.SetRegisters(type, GetRegArea(type, AreaOf(g)).start, dkssim::Bytes(bytes, bytes + host.size()));
}

struct SGroupCase
{
    int model;
    EParamGroup group;
    std::vector<int> zero;  // bytes no field names: the check word, unused bytes and registers
    std::vector<int> kept;  // bytes taken over from the block last read
};

std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back(i);
    return r;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One case per group kind: the control loop, pumps, weekly program and sensors of the single-loop
// models, the sensors and systems of each two-system layout.
const SGroupCase kGroupCases[] = {
    {1, PARAM_GROUP_CONT, Join({0, 2, 6, 7, 14, 28, 29, 30, 31}, Range(68, 71)), {1}},
    {6, PARAM_GROUP_CONT, Join({0, 2, 6, 7, 14, 28, 29, 30, 31}, Range(68, 71)), {1}},
    {1, PARAM_GROUP_PUMP, Join({0, 2, 4, 6, 8}, Join(Range(16, 23), Range(28, 31))), {}},
    {6, PARAM_GROUP_WEEK, Join({1, 3, 21, 55}, Range(60, 63)), {}},
    {1, PARAM_GROUP_SENS, Join({0}, Join(Range(2, 7), Range(12, 15))), {}},
    {6, PARAM_GROUP_SENS, Range(36, 39), Join({0, 2, 4, 6}, Range(8, 31))},
    {2, PARAM_GROUP_SENS, {}, {4, 6, 8, 10, 12, 13, 14, 15}},
    {3, PARAM_GROUP_SENS, {}, {6, 8, 9, 10, 11, 12, 13, 14}},
    {7, PARAM_GROUP_SENS, {}, {6, 8, 9, 10, 11, 12, 13, 14}},
    {4, PARAM_GROUP_SENS, {}, {6, 10, 12, 13, 14}},
    {5, PARAM_GROUP_SENS, {}, {6, 10, 12, 13, 14}},
    {2, PARAM_GROUP_SYS_A, {4, 6, 10, 11, 66, 68, 69, 70, 71, 73, 127, 128, 130, 131}, {5}},
    {3, PARAM_GROUP_SYS_B, {6, 10, 11, 20, 21, 22, 23, 84, 86, 88, 89, 90, 91, 133}, {4, 5}},
    {7, PARAM_GROUP_SYS_A, {6, 20, 21, 84, 86, 88, 89, 112, 113}, {4, 5}},
    {4, PARAM_GROUP_SYS_A, {4, 6, 20, 21, 84, 86, 88, 89, 90, 91}, {5}},
    {5, PARAM_GROUP_SYS_B, {4, 6, 20, 21, 84, 86, 90, 91, 92}, {5}},
};

TEST(ParamWrite, EveryGroupGoesOutBuiltFromItsFields)
{
    dkssim::SSimConfig config;
    for (int m = 1; m <= 7; ++m)
        config.devices.push_back(SimOnTcp::Device(m, m, "WIR00" + std::to_string(m)));
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);
    for (const SGroupCase& c : kGroupCases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " group " << GetParamGroupKey(c.group).toStdString());
        const CParamTaskIO task = s.Task(c.model, c.model, QStringLiteral("WIR00%1").arg(c.model));
        if (c.group == PARAM_GROUP_SENS) {
            ASSERT_TRUE(HoldOwnBytes(s, c.model, c.group));
        }
        // The groups last read: what the device holds now.
        SParamGroupSet read;
        read.type_dev = c.model;
        for (EParamGroup g : GetParamGroupsOfModel(c.model))
            read.groups[g] = DeviceGroup(s, c.model, c.model, g);
        ASSERT_TRUE(read.IsComplete());
        const QByteArray& last = read.groups[c.group];

        // The user's (or a file's) block: foreign bytes wherever no setting is, and one setting
        // changed so that the group is written.
        SParamGroupSet edited = read;
        QByteArray& block = edited.groups[c.group];
        const std::vector<bool> setting = GetGroupSettingBytes(c.model, c.group);
        for (int i = 0; i < block.size(); ++i) {
            if (!setting[static_cast<size_t>(i)])
                block[i] = static_cast<char>(0xA5);
        }
        for (int i : Join(c.zero, c.kept)) {
            ASSERT_FALSE(setting[static_cast<size_t>(i)]) << i;
        }
        const int first = [&] {
            for (int i = 0; i < block.size(); ++i)
                if (setting[static_cast<size_t>(i)])
                    return i;
            return -1;
        }();
        ASSERT_GE(first, 0);
        block[first] = static_cast<char>(block[first] ^ 0x01);

        const SParamGroupSet toWrite = BuildParamWriteSet(edited, read);
        ASSERT_TRUE(toWrite.marks[c.group]);
        CRdWrParamOp writer(task, toWrite);
        COperationFrame f2;
        ASSERT_EQ(f2.Exec(writer), OP_RESULT_OK) << f2.GetLastErrorText().toStdString();

        const QByteArray held = DeviceGroup(s, c.model, c.model, c.group);
        ASSERT_EQ(held.size(), block.size());
        const std::set<int> kept(c.kept.begin(), c.kept.end());
        for (int i = 0; i < held.size(); ++i) {
            if (IsTimeOfWriting(c.model, i, held.size()))
                continue;
            const auto got = static_cast<uint8_t>(held[i]);
            if (setting[static_cast<size_t>(i)])
                EXPECT_EQ(got, static_cast<uint8_t>(toWrite.groups[c.group][i])) << "setting byte " << i;
            else if (kept.count(i))
                EXPECT_EQ(got, static_cast<uint8_t>(last[i])) << "kept byte " << i;
            else
                EXPECT_EQ(got, 0) << "byte " << i;
        }
        // The changed setting arrived as the user gave it.
        EXPECT_EQ(static_cast<uint8_t>(held[first]), static_cast<uint8_t>(block[first]));
    }
}

// The model 6 sensor group goes out as its 32 single bytes followed by two 32-bit values, each in
// device order (high byte first); a regulator peer records the bytes as they arrive.
TEST(ParamWrite, Model6SensorWriteSendsItsTwo32BitValuesHighByteFirst)
{
    dks_test::TcpScriptedPeer peer;
    dks_test::RegPeer reg(peer);
    const int model = DEV_RZK04P_03;
    const SRegArea id = GetRegArea(model, AREA_ID_STR);
    const SRegArea ser = GetRegArea(model, AREA_SER_NUM);
    reg.SetText(id.start, id.count, dkssim::ModelIdText(model));
    reg.SetText(ser.start, ser.count, "P6SENS");

    CParamTaskIO task;
    auto tcp = std::make_unique<CChannelParamTCPIP>();
    tcp->ip = QStringLiteral("127.0.0.1");
    tcp->port = peer.Port();
    tcp->del_open = 3000;
    tcp->del_answ = 2000;
    tcp->del_bytes_max = 50;
    task.param = std::move(tcp);
    task.modbus_mode = 1;
    task.num_net = 6;
    task.type_dev = model;
    task.ser_num = QStringLiteral("P6SENS");

    SParamGroupSet toWrite;
    toWrite.type_dev = model;
    QByteArray sens(40, '\0');
    for (int i = 0; i < 32; ++i)
        sens[i] = static_cast<char>(i + 1);
    PutHostU32(reinterpret_cast<uint8_t*>(sens.data()) + 32, 0x11223344u);
    PutHostU32(reinterpret_cast<uint8_t*>(sens.data()) + 36, 0x55667788u);
    toWrite.groups[PARAM_GROUP_SENS] = sens;
    toWrite.marks[PARAM_GROUP_SENS] = true;
    CRdWrParamOp writer(task, toWrite);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(writer), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();

    const auto writes = reg.Writes();
    ASSERT_EQ(writes.size(), 1u);
    const SRegArea area = GetRegArea(model, AREA_SENSORS);
    EXPECT_EQ(writes[0].start, area.start);
    ASSERT_EQ(writes[0].bytes.size(), 40u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(writes[0].bytes[static_cast<size_t>(i)], i + 1) << i;
    const dks_test::Bytes tail(writes[0].bytes.begin() + 32, writes[0].bytes.end());
    EXPECT_EQ(tail, (dks_test::Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    // Read back, the group is in host order again.
    EXPECT_EQ(writer.GetGroups().groups[PARAM_GROUP_SENS], sens);
}

}  // namespace
