// Parameter groups and the valve, end to end over loopback TCP against a regulator peer.
#include "support/devicelink.h"

#include <gtest/gtest.h>

#include "device/rzkparam.h"

namespace {

using dks_test::Bytes;
using dks_test::CDeviceLink;
using dks_test::Reg16;

// Bytes seed, seed + 5, seed + 10 and so on, modulo 256. Neighbouring bytes always differ, so a
// missing or doubled byte swap inside a field shows up.
Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 5);
    return b;
}

QByteArray ToQ(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())); }

// Reads one group of a model from registers filled with a pattern: the record must hold the
// pattern converted to host order, i.e. give back the pattern when turned into device order.
template <typename R, typename Read>
void ExpectGroupRead(int type, int area, const char* opText, Read read)
{
    SCOPED_TRACE(opText);
    CDeviceLink link(type);
    ASSERT_TRUE(link.IsOpen());
    const SRegArea ra = GetRegArea(type, area);
    // The record type must be exactly as large as the area, at two bytes per register.
    ASSERT_EQ(ra.count * 2u, sizeof(R));
    // Each model gets its own pattern through the seed type × 17.
    const Bytes regs = Pattern(sizeof(R), static_cast<uint8_t>(type * 17));
    link.reg.SetRegisters(ra.start, regs);
    R rec;
    ASSERT_EQ(read(*link.io, rec), 1);
    // ToWire must give back the register bytes unchanged, and ToHost must match a record that
    // FromWire built from the same bytes.
    EXPECT_EQ(rec.ToWire(), ToQ(regs));
    R expected;
    ASSERT_TRUE(expected.FromWire(regs.data(), regs.size()));
    EXPECT_EQ(rec.ToHost(), expected.ToHost());
    // The read must also set its operation caption last and ask for exactly the area's registers.
    EXPECT_EQ(link.ctx.Operations().last(), QString::fromUtf8(opText));
    EXPECT_EQ(link.reg.Reads().back(), std::make_pair(ra.start, ra.count));
}

// Models 3 and 7 share one sensor layout. Only models 1 and 6 have the contour, pump and week
// groups, and the system groups exist for models 2, 3, 4, 5 and 7, each in A and B.
TEST(DeviceIOParam, EveryGroupReadOfEveryModel)
{
    const char* sens = "Чтение параметров настройки датчиков";
    auto readSens = [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamSens(r); };
    ExpectGroupRead<_SENS_RZK04>(1, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK04P>(6, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK05>(2, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK0432>(3, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK0432>(7, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK0532>(4, AREA_SENSORS, sens, readSens);
    ExpectGroupRead<_SENS_RZK1732>(5, AREA_SENSORS, sens, readSens);
    for (int t : {1, 6}) {
        ExpectGroupRead<_CONT_RZK04>(t, AREA_SYSTEM_A, "Чтение параметров контура",
                                     [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamCont(r); });
        ExpectGroupRead<_PUMP_RZK04>(t, AREA_PUMPS, "Чтение параметров управления насосами",
                                     [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamPump(r); });
        ExpectGroupRead<_WEEK_RZK04>(t, AREA_WEEK, "Чтение параметров недельной программы",
                                     [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamWeek(r); });
    }
    auto sysA = [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamSystem(CDeviceIO_RZK::SYSTEM_A, r); };
    auto sysB = [](CDeviceIO_RZK& io, auto& r) { return io.ReadParamSystem(CDeviceIO_RZK::SYSTEM_B, r); };
    ExpectGroupRead<_SYSTEM_RZK05>(2, AREA_SYSTEM_A, "Чтение параметров системы A", sysA);
    ExpectGroupRead<_SYSTEM_RZK05>(2, AREA_SYSTEM_B, "Чтение параметров системы B", sysB);
    for (int t : {3, 4, 7}) {
        ExpectGroupRead<_SYSTEM_RZK0432>(t, AREA_SYSTEM_A, "Чтение параметров системы A", sysA);
        ExpectGroupRead<_SYSTEM_RZK0432>(t, AREA_SYSTEM_B, "Чтение параметров системы B", sysB);
    }
    ExpectGroupRead<_SYSTEM_RZK1732>(5, AREA_SYSTEM_A, "Чтение параметров системы A", sysA);
    ExpectGroupRead<_SYSTEM_RZK1732>(5, AREA_SYSTEM_B, "Чтение параметров системы B", sysB);
}

TEST(DeviceIOParam, WrongSizeFailsAlthoughTheExchangeSucceeded)
{
    // A model 2 sensor answer of 26 bytes, and one of 30.
    for (size_t n : {26u, 30u}) {
        CDeviceLink link(DEV_RZK05M_03);
        ASSERT_TRUE(link.IsOpen());
        // The hook returns n bytes of 3, whatever count is asked for. Both sizes fail although the
        // exchange worked: the record keeps its byte 0x11, one request was made and no error text
        // is set.
        link.reg.SetReadHook([n](uint16_t, uint16_t) -> std::optional<Bytes> { return Bytes(n, 3); });
        _SENS_RZK05 rec;
        rec.SetU8(5, 0x11);
        EXPECT_EQ(link.io->ReadParamSens(rec), 0) << n;
        EXPECT_EQ(rec.U8(5), 0x11);  // untouched
        EXPECT_EQ(link.peer.RequestCount(), 1u);
        EXPECT_TRUE(link.ctx.GetLastErrorText().isEmpty());
    }
}

// The byte-count byte and the bytes that follow it must both be the record's size: an answer
// whose count says more or less than it carries is no record, whichever of the two would fit.
// The parameter groups, the clock and the one-register areas hold to the same rule.
TEST(DeviceIOParam, ByteCountMustMatchTheRecordAndTheBytesPresent)
{
    struct SCase
    {
        const char* what;
        int presentDelta;  // register bytes in the answer, against the area's size
        int countDelta;    // its byte-count byte, against the area's size
        bool ok;
    } cases[] = {
        {"count and bytes both the size", 0, 0, true},
        {"count far above the bytes present", 0, 150, false},
        {"count right, two bytes more present", 2, 0, false},
        {"count two short of the bytes present", 0, -2, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceLink link(DEV_RZK05M_03);
        ASSERT_TRUE(link.IsOpen());
        const int present = c.presentDelta;
        const int countDelta = c.countDelta;
        // Answers n registers with 2 × n + present bytes. The answer hook then sets the count byte
        // to the area size plus countDelta, so the bytes carried and the count vary independently.
        link.reg.SetReadHook([present](uint16_t, uint16_t n) -> std::optional<Bytes> {
            return Pattern(static_cast<size_t>(n * 2 + present), 9);
        });
        link.reg.SetAnswerHook([present, countDelta](uint8_t fn, Bytes& payload) {
            if (fn == 3 && !payload.empty())
                payload[0] = static_cast<uint8_t>(static_cast<int>(payload.size()) - 1 - present + countDelta);
        });
        _SENS_RZK05 rec;
        EXPECT_EQ(link.io->ReadParamSens(rec), c.ok ? 1 : 0);
        _CLOCK_RZK clock;
        EXPECT_EQ(link.io->ReadTimeDevRaw(clock), c.ok ? 1 : 0);
        // A one-register read reports the exchange's success and gives 0 for a wrong answer.
        uint16_t state = 0;
        // The status register is filled from the same pattern, so a correct answer gives bytes 9
        // and 14, which is 0x090E and non-zero, while a rejected answer leaves 0.
        EXPECT_EQ(link.io->ReadStatDev(state), 1);
        EXPECT_EQ(state != 0, c.ok);
    }
}

// Each model 1 write goes to its area in one request, with every 16-bit field high byte first. sa
// 1 lands as 0, 1 at bytes 0 and 1; t_norm -2 as 0xFF, 0xFE at bytes 16 and 17; p8_p10_l at bytes
// 62 and 63.
TEST(DeviceIOParam, WritesSendTheRecordInDeviceOrder)
{
    CDeviceLink m1(DEV_RZK04M_03);
    ASSERT_TRUE(m1.IsOpen());
    _CONT_RZK04 cont;
    cont.sa = 1;
    cont.moc = 2;
    cont.ctrl_coef = 0x0102;
    cont.t_norm = -2;
    cont.p8_p10_l = 0x3456;
    cont.crc = 0;
    ASSERT_EQ(m1.io->WriteParamCont(cont), 1);
    _PUMP_RZK04 pump;
    pump.pump_del = 0x0A0B;
    ASSERT_EQ(m1.io->WriteParamPump(pump), 1);
    _WEEK_RZK04 week;
    week.Point(6, 1, 1) = {22, 45};
    ASSERT_EQ(m1.io->WriteParamWeek(week), 1);
    _SENS_RZK04 sens;
    sens.sens_type = 1;
    ASSERT_EQ(m1.io->WriteParamSens(sens), 1);

    const auto w = m1.reg.Writes();
    ASSERT_EQ(w.size(), 4u);
    // The contour area starts at 1100 and has 36 registers, 72 bytes.
    EXPECT_EQ(w[0].start, 1100);
    EXPECT_EQ(w[0].count, 36);
    ASSERT_EQ(w[0].bytes.size(), 72u);
    EXPECT_EQ(w[0].bytes[1], 1);
    EXPECT_EQ(w[0].bytes[3], 2);
    EXPECT_EQ(w[0].bytes[4], 0x01);
    EXPECT_EQ(w[0].bytes[5], 0x02);
    EXPECT_EQ(w[0].bytes[16], 0xFF);
    EXPECT_EQ(w[0].bytes[17], 0xFE);
    EXPECT_EQ(w[0].bytes[62], 0x34);
    EXPECT_EQ(w[0].bytes[63], 0x56);
    EXPECT_EQ(w[1].start, 1300);
    EXPECT_EQ(w[1].count, 16);
    // pump_del is the field at bytes 10 and 11 of the 16-register pump area at 1300.
    EXPECT_EQ(w[1].bytes[10], 0x0A);
    EXPECT_EQ(w[1].bytes[11], 0x0B);
    EXPECT_EQ(w[2].start, 1600);
    EXPECT_EQ(w[2].count, 32);
    // Point 6, 1, 1 of the week program is stored at bytes 54 and 55 of the area at 1600.
    EXPECT_EQ(w[2].bytes[54], 22);
    EXPECT_EQ(w[2].bytes[55], 45);
    // The sensor record of 8 registers starts at 808. Only sens_type is set, and it is the first
    // field.
    EXPECT_EQ(w[3].start, 808);
    EXPECT_EQ(w[3].count, 8);
    EXPECT_EQ(w[3].bytes, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const QStringList ops = m1.ctx.Operations();
    EXPECT_TRUE(ops.contains(QStringLiteral("Запись параметров контура")));
    EXPECT_TRUE(ops.contains(QStringLiteral("Запись параметров управления насосами")));
    EXPECT_TRUE(ops.contains(QStringLiteral("Запись параметров недельной программы")));
    EXPECT_TRUE(ops.contains(QStringLiteral("Запись параметров настройки датчиков")));

    CDeviceLink m5(DEV_RZK17M_32);
    ASSERT_TRUE(m5.IsOpen());
    _SYSTEM_RZK1732 sys;
    sys.time_dev = _DATE_TIME_RZK::Pack(2025, 6, 1, 10, 0, 0);
    sys.SetU16(SYSTEM_OFF_FULL_MOVE, 1200);
    sys.SetU8(SYSTEM_OFF_REG_TYPE, 1);
    ASSERT_EQ(m5.io->WriteParamSystem(CDeviceIO_RZK::SYSTEM_B, sys), 1);
    const auto ws = m5.reg.Writes();
    ASSERT_EQ(ws.size(), 1u);
    // For model 5, system B goes to 1300 in 94 registers. The bytes sent equal ToWire, the full
    // stroke at offset 14 is high byte first, and the one-byte regulation type sits at byte 93.
    EXPECT_EQ(ws[0].start, 1300);
    EXPECT_EQ(ws[0].count, 94);
    ASSERT_EQ(ws[0].bytes.size(), 188u);
    EXPECT_EQ(ToQ(ws[0].bytes), sys.ToWire());
    EXPECT_EQ(ws[0].bytes[14], 1200 >> 8);
    EXPECT_EQ(ws[0].bytes[15], 1200 & 0xFF);
    EXPECT_EQ(ws[0].bytes[93], 1);
    EXPECT_EQ(m5.ctx.Operations().last(), QStringLiteral("Запись параметров системы B"));
}

TEST(DeviceIOParam, WriteFailsOnExceptionAnswer)
{
    CDeviceLink link(DEV_RZK05M_03);
    ASSERT_TRUE(link.IsOpen());
    // Exception code 4 on function 16 fails the write with the device error text.
    link.reg.SetExceptionHook([](uint8_t fn, uint16_t) -> uint8_t { return fn == 16 ? 4 : 0; });
    EXPECT_EQ(link.io->WriteParamSystem(CDeviceIO_RZK::SYSTEM_A, _SYSTEM_RZK05{}), 0);
    EXPECT_EQ(link.ctx.GetLastErrorText(), QStringLiteral("Ошибка в устройстве"));
}

// Models 1 and 6 write percent × 10 to 3108 without reading, with -150 % held at -1000, and system
// B of model 6 goes to the same register. Models 2, 3 and 4 first read the full stroke and send
// stroke × percent / 100 × 10 to 1600 for A or 1601 for B: 50 % of 120 gives 600. Negative values
// take the down caption, the rest the up caption.
TEST(DeviceIOFlap, ValveCommands)
{
    struct SCase
    {
        const char* what;
        int type;
        int system;
        double percent;
        uint16_t stroke;   // in the full-stroke register of the system
        int16_t regType;   // -1: none
        uint16_t target;   // valve command register
        int16_t sent;
        // Model 5 reads the regulation type first: type 1 sends percent × 10 after that one read,
        // and type 0 also reads the stroke. Model 7 reads nothing.
        size_t reads;
        const char* text;
    } cases[] = {
        {"model 1, -150 %", 1, CDeviceIO_RZK::SYSTEM_A, -150.0, 0, -1, 3108, -1000, 0,
         "Установка для движения клапана вниз"},
        {"model 6 on system B is the one loop", 6, CDeviceIO_RZK::SYSTEM_B, 12.34, 0, -1, 3108, 123, 0,
         "Установка для движения клапана вверх"},
        {"model 3, 50 % of 120", 3, CDeviceIO_RZK::SYSTEM_A, 50.0, 120, -1, 1600, 600, 1,
         "Установка для движения клапана вверх"},
        {"model 2 on system B", 2, CDeviceIO_RZK::SYSTEM_B, -25.0, 300, -1, 1601, -750, 1,
         "Установка для движения клапана вниз"},
        {"model 4, 100 % of 2400", 4, CDeviceIO_RZK::SYSTEM_A, 100.0, 2400, -1, 1600, 24000, 1,
         "Установка для движения клапана вверх"},
        {"model 5, regulation type 1", 5, CDeviceIO_RZK::SYSTEM_A, 50.0, 120, 1, 1600, 500, 1,
         "Установка для движения клапана вверх"},
        {"model 5, regulation type 0", 5, CDeviceIO_RZK::SYSTEM_B, 50.0, 120, 0, 1601, 600, 2,
         "Установка для движения клапана вверх"},
        {"model 7 by percentage", 7, CDeviceIO_RZK::SYSTEM_A, 0.0, 999, -1, 1600, 0, 0,
         "Установка для движения клапана вверх"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceLink link(c.type);
        ASSERT_TRUE(link.IsOpen());
        link.reg.SetRegisters(GetRegArea(c.type, c.system == CDeviceIO_RZK::SYSTEM_B ? AREA_STROKE_B : AREA_STROKE_A).start,
                              Reg16(c.stroke));
        if (c.regType >= 0) {
            const int area = c.system == CDeviceIO_RZK::SYSTEM_B ? AREA_REG_TYPE_B : AREA_REG_TYPE_A;
            // The high byte 0x77 is noise; the expected results follow the low byte alone.
            link.reg.SetRegisters(GetRegArea(c.type, area).start, Reg16(static_cast<uint16_t>(0x7700 | c.regType)));
        }
        ASSERT_EQ(link.io->MoveFlap(c.percent, c.system), 1);
        const auto w = link.reg.Writes();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].start, c.target);
        EXPECT_EQ(w[0].count, 1);
        EXPECT_EQ(w[0].bytes, Reg16(static_cast<uint16_t>(c.sent)));
        EXPECT_EQ(link.reg.Reads().size(), c.reads);
        EXPECT_EQ(link.ctx.Operations().last(), QString::fromUtf8(c.text));
    }
}

TEST(DeviceIOFlap, FailedReadSendsNoCommand)
{
    for (int type : {3, 5}) {
        CDeviceLink link(type);
        ASSERT_TRUE(link.IsOpen());
        // Exception code 2 on every register read makes the stroke or regulation type unavailable,
        // so no command is written.
        link.reg.SetExceptionHook([](uint8_t fn, uint16_t) -> uint8_t { return fn == 3 ? 2 : 0; });
        EXPECT_EQ(link.io->MoveFlap(10.0, CDeviceIO_RZK::SYSTEM_A), 0) << type;
        EXPECT_TRUE(link.reg.Writes().empty());
    }
}

}  // namespace
