// The core's device operations against the simulator, for every model on every kind of line:
// what the program reads must be what the device holds, what it writes must arrive.
#include "e2efixture.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"

#include <QDateTime>

#include <cmath>

using e2e::ELine;

namespace {

// One parameter of DeviceSession: the line kind, the model (which is also its address), and how
// much of the archive ring to read.
struct SCase
{
    ELine line;
    int model;
    bool fullArchive;  // the whole ring, or two days of it
};

// Used by googletest to print the parameter in failure messages.
void PrintTo(const SCase& c, std::ostream* os)
{
    *os << e2e::LineName(c.line) << " model " << c.model << (c.fullArchive ? " full archive" : "");
}

// Gives names such as "PtyModel3FullArchive", letters and digits only as googletest requires.
std::string CaseName(const testing::TestParamInfo<SCase>& info)
{
    return std::string(e2e::LineName(info.param.line)) + "Model" + std::to_string(info.param.model) +
           (info.param.fullArchive ? "FullArchive" : "");
}

// What the program must make of a wire record of the model: every field wider than a byte
// turned around, single bytes as they are.
QByteArray ExpectedHostRecord(int model, const dkssim::Bytes& wire)
{
    // Takes the 32 record bytes after the wire header. Bytes 0..3 are reversed as one 32-bit
    // value, so wire 01 02 03 04 becomes 04 03 02 01. 16-bit fields are swapped in pairs. Bytes
    // 14, 15 and 28..31 are single bytes and stay unchanged.
    QByteArray host(reinterpret_cast<const char*>(wire.data()), 32);
    auto swap16 = [&](int at) { std::swap(host[at], host[at + 1]); };
    for (int i = 0; i < 4; ++i)  // packed date/time: one 32-bit value
        host[i] = static_cast<char>(wire[3 - i]);
    if (IsSingleLoopModel(model))
        for (int at : {4, 6, 8, 10, 12})
            swap16(at);
    // For example, 0x18 0x06 at bytes 16..17 on the wire becomes 0x06 0x18 in host order.
    for (int at : {16, 18, 20, 22, 24, 26})
        swap16(at);
    return host;
}

// Returns the device's raw register bytes for one area, two per register in wire order, located by
// the model's area table.
QByteArray SimRegs(const dkssim::CRegulatorSim& sim, int model, int area)
{
    const SRegArea a = GetRegArea(model, area);
    const dkssim::Bytes b = *sim.ReadRegisters(model, a.start, a.count);
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

class DeviceSession : public testing::TestWithParam<SCase>
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(e2e::DemoConfig(GetParam().line), error)) << error;
        m_model = GetParam().model;
        // The 2 is the task's cnt_rep.
        m_link = e2e::OpenLink(GetParam().line, m_sim, m_model, 2);
        ASSERT_TRUE(m_link->conn->IsOpen());
    }
    CDeviceIO_RZK& Dev() { return *m_link->device; }
    std::string LastError() const { return m_link->ctx.GetLastErrorText().toStdString(); }

    void CheckIdentity();
    void CheckCurrentData();
    void CheckArchive();
    void CheckSingleLoopGroups();
    void CheckSystemGroups();
    void CheckValve();
    void CheckClockWrite();

    dkssim::CRegulatorSim m_sim;
    std::unique_ptr<e2e::SLink> m_link;
    int m_model = 0;
};

void DeviceSession::CheckIdentity()
{
    QString id, serial;
    ASSERT_EQ(Dev().ReadIdStr(id), 1) << LastError();
    EXPECT_TRUE(CheckIdStr(&m_link->ctx, m_model, id)) << id.toStdString();
    ASSERT_EQ(Dev().ReadSerNum(serial), 1) << LastError();
    EXPECT_TRUE(CheckSerNum(&m_link->ctx, m_link->task.ser_num, serial)) << serial.toStdString();
    QDateTime clock;
    ASSERT_EQ(Dev().ReadTimeDev(clock), 1) << LastError();
    const std::time_t sim = *m_sim.DeviceTime(m_model);
    // Up to 2 s of difference is allowed between the simulator's clock and the time read.
    EXPECT_LE(std::llabs(clock.toSecsSinceEpoch() - sim), 2) << clock.toString().toStdString();
}

void DeviceSession::CheckCurrentData()
{
    // Single-loop models name their error word differently, and SetField fails on a wrong name.
    const char* errField = IsSingleLoopModel(m_model) ? "err_faul" : "err";
    ASSERT_TRUE(m_sim.SetField(m_model, errField, 0x0109));
    QByteArray data;
    ASSERT_EQ(Dev().ReadCurVal(data), 1) << LastError();
    ASSERT_EQ(data.size(), GetRegArea(m_model, AREA_CUR_DATA).count * 2);
    const QByteArray now = SimRegs(m_sim, m_model, AREA_CUR_DATA);
    EXPECT_EQ(data.at(0), now.at(0)) << "system kinds";
    EXPECT_EQ(data.mid(14, 2), QByteArray("\x01\x09", 2)) << "error word, big-endian on the wire";
    uint16_t state = 0;
    ASSERT_EQ(Dev().ReadStatDev(state), 1) << LastError();
    // ReadStatDev returns the same error word as a number, not as bytes.
    EXPECT_EQ(state, 0x0109);
}

void DeviceSession::CheckArchive()
{
    const unsigned capacity = GetArchCapacity(m_model);
    uint16_t last = 0;
    ASSERT_EQ(Dev().ReadNumLastArch(last), 1) << LastError();
    EXPECT_EQ(last, *m_sim.LastArchiveRecord(m_model));
    QDateTime clock;
    ASSERT_EQ(Dev().ReadTimeDev(clock), 1) << LastError();
    // One hour before the device clock, rounded down to the hour. The simulator clock starts ten
    // minutes past an hour, so this hour is the one the newest record holds.
    QDateTime end = clock.addSecs(-3600);
    end.setTime(QTime(end.time().hour(), 0));
    const uint16_t count = static_cast<uint16_t>(GetParam().fullArchive ? capacity : 48);
    QByteArray out;
    unsigned outCount = 0;
    // Only the modem line passes a limit of 4 to ReadArchH; the other lines pass 0.
    const unsigned limit = GetParam().line == ELine::Modem ? 4 : 0;
    ASSERT_EQ(Dev().ReadArchH(end, count, &out, &outCount, limit), 1) << LastError();
    ASSERT_EQ(outCount, count);
    ASSERT_EQ(out.size(), 34 * count);
    int mismatches = 0;
    for (unsigned i = 0; i < count; ++i) {
        const QByteArray slot = out.mid(34 * i, 34);
        // Walks the ring backwards from the newest record. For example, with last = 5, capacity =
        // 896 and i = 7, (5 + 896 − 7) % 896 = 894.
        const auto wire = m_sim.ArchiveRecord(m_model, (last + capacity - i) % capacity);
        ASSERT_TRUE(wire);
        // Each 34-byte slot is two header bytes (33 and 6) followed by the host-order record.
        // Mismatches are counted, so one check covers the whole ring.
        if (slot.at(0) != 33 || slot.at(1) != 6 || slot.mid(2) != ExpectedHostRecord(m_model, *wire))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "records that differ from the device's, newest first";
    // The newest record is the hour asked for.
    const QByteArray first = out.mid(2, 4);
    // The packed time and date are little-endian words in host order. The hour is the top five
    // bits of the time word, and the day is the low five bits of the date word.
    const unsigned time = static_cast<uint8_t>(first[0]) | (static_cast<uint8_t>(first[1]) << 8);
    const unsigned date = static_cast<uint8_t>(first[2]) | (static_cast<uint8_t>(first[3]) << 8);
    EXPECT_EQ(time >> 11, static_cast<unsigned>(end.time().hour()));
    EXPECT_EQ(date & 0x1F, static_cast<unsigned>(end.date().day()));
}

void DeviceSession::CheckSingleLoopGroups()
{
    // Only this model's sensor block is written back here. The other single-loop models read
    // theirs into _SENS_RZK04P, and the test only compares it.
    if (m_model == DEV_RZK04M_03) {
        _SENS_RZK04 sens;
        ASSERT_EQ(Dev().ReadParamSens(sens), 1) << LastError();
        EXPECT_EQ(sens.ToWire(), SimRegs(m_sim, m_model, AREA_SENSORS));
        sens.sens_type = 1;
        ASSERT_EQ(Dev().WriteParamSens(sens), 1) << LastError();
        EXPECT_EQ(SimRegs(m_sim, m_model, AREA_SENSORS).at(1), 1);
    } else {
        _SENS_RZK04P sens;
        ASSERT_EQ(Dev().ReadParamSens(sens), 1) << LastError();
        EXPECT_EQ(sens.ToWire(), SimRegs(m_sim, m_model, AREA_SENSORS));
    }
    _CONT_RZK04 cont;
    ASSERT_EQ(Dev().ReadParamCont(cont), 1) << LastError();
    EXPECT_EQ(cont.ToWire(), SimRegs(m_sim, m_model, AREA_SYSTEM_A));
    EXPECT_EQ(cont.t_norm, 5000);
    _PUMP_RZK04 pump;
    ASSERT_EQ(Dev().ReadParamPump(pump), 1) << LastError();
    EXPECT_EQ(pump.ToWire(), SimRegs(m_sim, m_model, AREA_PUMPS));
    _WEEK_RZK04 week;
    ASSERT_EQ(Dev().ReadParamWeek(week), 1) << LastError();
    EXPECT_EQ(week.ToWire(), SimRegs(m_sim, m_model, AREA_WEEK));

    cont.t_norm = 6150;
    pump.pump_del = 25;
    // Point(6, 1, 1) lands at byte 54 of the week area, which the check below reads.
    week.Point(6, 1, 1).h = 23;
    ASSERT_EQ(Dev().WriteParamCont(cont), 1) << LastError();
    ASSERT_EQ(Dev().WriteParamPump(pump), 1) << LastError();
    ASSERT_EQ(Dev().WriteParamWeek(week), 1) << LastError();
    _CONT_RZK04 cont2;
    _PUMP_RZK04 pump2;
    _WEEK_RZK04 week2;
    ASSERT_EQ(Dev().ReadParamCont(cont2), 1) << LastError();
    ASSERT_EQ(Dev().ReadParamPump(pump2), 1) << LastError();
    ASSERT_EQ(Dev().ReadParamWeek(week2), 1) << LastError();
    EXPECT_EQ(cont2.t_norm, 6150);
    EXPECT_EQ(pump2.pump_del, 25);
    EXPECT_EQ(week2.Point(6, 1, 1).h, 23);
    EXPECT_EQ(SimRegs(m_sim, m_model, AREA_WEEK).at(54), 23) << "Sunday, period 2, lowered";
    const QByteArray loop = SimRegs(m_sim, m_model, AREA_SYSTEM_A);
    // 6150 is 0x1806, stored high byte first at bytes 16..17 of the loop area.
    EXPECT_EQ(loop.mid(16, 2), QByteArray("\x18\x06", 2)) << "6150 high byte first";
    uint16_t stroke = 0;
    ASSERT_EQ(Dev().ReadTimeFullMove(CDeviceIO_RZK::SYSTEM_A, stroke), 1) << LastError();
    EXPECT_EQ(stroke, cont.full_move);
}

// For each of systems A and B, compares the read block with the device registers, then writes a
// new set point and a 90 s full-stroke time and reads both back. Byte 14 holds the full-stroke
// time and byte 16 the set point. Only DEV_RZK17M_32 has a regulator-type byte, at 93.
template <typename Sens, typename System>
void CheckTwoSystem(CDeviceIO_RZK& dev, const dkssim::CRegulatorSim& sim, int model)
{
    Sens sens;
    ASSERT_EQ(dev.ReadParamSens(sens), 1);
    EXPECT_EQ(sens.ToWire(), SimRegs(sim, model, AREA_SENSORS));
    for (int system : {CDeviceIO_RZK::SYSTEM_A, CDeviceIO_RZK::SYSTEM_B}) {
        SCOPED_TRACE(system == CDeviceIO_RZK::SYSTEM_A ? "system A" : "system B");
        const int area = system == CDeviceIO_RZK::SYSTEM_A ? AREA_SYSTEM_A : AREA_SYSTEM_B;
        System block;
        ASSERT_EQ(dev.ReadParamSystem(system, block), 1);
        EXPECT_EQ(block.ToWire(), SimRegs(sim, model, area));
        uint16_t stroke = 0;
        ASSERT_EQ(dev.ReadTimeFullMove(system, stroke), 1);
        EXPECT_EQ(stroke, block.U16(14));
        if (model == DEV_RZK17M_32) {
            uint8_t type = 0xFF;
            ASSERT_EQ(dev.ReadTypeReg(system, type), 1);
            EXPECT_EQ(type, block.U8(93));
        }
        // A changed set point and full-stroke time arrive in the device's registers.
        block.SetU16(16, static_cast<uint16_t>(block.U16(16) + 7));
        block.SetU16(14, 90);
        ASSERT_EQ(dev.WriteParamSystem(system, block), 1);
        const QByteArray regs = SimRegs(sim, model, area);
        // The first four bytes hold the time of writing, so only the bytes from 4 on are compared.
        EXPECT_EQ(regs.mid(4), block.ToWire().mid(4)) << "all but the time of writing";
        System back;
        ASSERT_EQ(dev.ReadParamSystem(system, back), 1);
        EXPECT_EQ(back.U16(16), block.U16(16));
        ASSERT_EQ(dev.ReadTimeFullMove(system, stroke), 1);
        EXPECT_EQ(stroke, 90);
    }
}

void DeviceSession::CheckSystemGroups()
{
    switch (m_model) {
    case DEV_RZK05M_03: CheckTwoSystem<_SENS_RZK05, _SYSTEM_RZK05>(Dev(), m_sim, m_model); break;
    case DEV_RZK04M_32:
    case DEV_RZK04M_36: CheckTwoSystem<_SENS_RZK0432, _SYSTEM_RZK0432>(Dev(), m_sim, m_model); break;
    case DEV_RZK05M_32: CheckTwoSystem<_SENS_RZK0532, _SYSTEM_RZK0432>(Dev(), m_sim, m_model); break;
    case DEV_RZK17M_32: CheckTwoSystem<_SENS_RZK1732, _SYSTEM_RZK1732>(Dev(), m_sim, m_model); break;
    // Any other model here means IsSingleLoopModel and this switch disagree.
    default: FAIL() << "not a two-system model";
    }
}

void DeviceSession::CheckValve()
{
    // Models that move by time get the full-stroke time share (90 s after the writes above),
    // the others tenths of a percent.
    const bool byTime = m_model == DEV_RZK05M_03 || m_model == DEV_RZK04M_32 || m_model == DEV_RZK05M_32 ||
                        m_model == DEV_RZK17M_32;
    // −50 gives −500 for the other models. On the four time-driven models, with their 90 s stroke,
    // it gives −450. Single-loop models record system A even when system B is asked.
    ASSERT_EQ(Dev().MoveFlap(-50, CDeviceIO_RZK::SYSTEM_B), 1) << LastError();
    const auto cmd = m_sim.LastValveCommand(m_model);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->value, byTime ? -450 : -500);
    EXPECT_EQ(cmd->system, IsSingleLoopModel(m_model) ? 'A' : 'B');
}

void DeviceSession::CheckClockWrite()
{
    // Three days ahead and two hours back. Both the simulator's clock and the time read back must
    // be within 2 s of it.
    const QDateTime target = QDateTime::currentDateTime().addDays(3).addSecs(-7200);
    ASSERT_EQ(Dev().WriteTimeDev(target), 1) << LastError();
    EXPECT_LE(std::llabs(*m_sim.DeviceTime(m_model) - target.toSecsSinceEpoch()), 2);
    QDateTime back;
    ASSERT_EQ(Dev().ReadTimeDev(back), 1) << LastError();
    EXPECT_LE(std::llabs(back.toSecsSinceEpoch() - target.toSecsSinceEpoch()), 2);
}

TEST_P(DeviceSession, ReadsAndWritesEverything)
{
    // The order matters. The archive is read before the clock write moves the device three days
    // ahead, and CheckValve expects the 90 s stroke written by CheckSystemGroups.
    CheckIdentity();
    CheckCurrentData();
    CheckArchive();
    if (IsSingleLoopModel(m_model))
        CheckSingleLoopGroups();
    else
        CheckSystemGroups();
    CheckValve();
    CheckClockWrite();
    // A good answer clears the last error with an empty text; nothing else may come.
    QStringList errors = m_link->ctx.Errors();
    // Every good answer records an empty error text, so only non-empty entries count as errors.
    errors.removeAll(QString());
    EXPECT_EQ(errors, QStringList()) << errors.join(u'|').toStdString();
}

std::vector<SCase> Cases()
{
    std::vector<SCase> cases;
    // The whole ring of every model over TCP; over the serial lines the whole ring of one
    // model of each capacity (896 and 1920 records) and two days of the others.
    for (int model = 1; model <= 7; ++model)
        cases.push_back({ELine::Tcp, model, true});
    // 7 TCP cases plus 7 each on Pty and Modem make 21. On the serial lines, only models 2 and 3
    // read the full ring.
    for (ELine line : {ELine::Pty, ELine::Modem})
        for (int model = 1; model <= 7; ++model)
            cases.push_back({line, model, model == 2 || model == 3});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sim, DeviceSession, testing::ValuesIn(Cases()), CaseName);

}  // namespace
