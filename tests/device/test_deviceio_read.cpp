// Identification, serial number, clock, current data and the single-register reads, end to end
// over loopback TCP against a regulator peer.
#include "support/devicelink.h"

#include <gtest/gtest.h>

#include "device/rzkcurdata.h"

#include <QDateTime>

namespace {

using dks_test::Bytes;
using dks_test::CDeviceLink;
using dks_test::Reg16;

// Padding to 32 with blanks also truncates longer texts. For example, "RZK-04M-230 32" (14 chars)
// plus "  v2.10 b17" (11 chars) is 25 characters, so 7 blanks are appended.
std::string IdText(const char* prefix)
{
    // 32 characters: the model prefix, a firmware tail, padded with blanks.
    std::string s = std::string(prefix) + "  v2.10 b17";
    s.resize(32, ' ');
    return s;
}

// Register addresses come from each model's own area table rather than fixed numbers, so one loop
// covers every model from 1 to DEV_TYPE_COUNT on a fresh link.
TEST(DeviceIORead, IdentificationAndSerialOfEveryModel)
{
    for (int t = 1; t <= DEV_TYPE_COUNT; ++t) {
        SCOPED_TRACE(t);
        CDeviceLink link(t);
        ASSERT_TRUE(link.IsOpen());
        const SRegArea id = GetRegArea(t, AREA_ID_STR);
        const SRegArea sn = GetRegArea(t, AREA_SER_NUM);
        // The identification area gets the model's own identification text, padded to 32
        // characters.
        link.reg.SetText(id.start, id.count, IdText(GetDevTypeIdStr(t).toLatin1().constData()));
        link.reg.SetText(sn.start, sn.count, "ab123");

        QString idStr;
        QString serNum;
        ASSERT_EQ(link.io->ReadIdStr(idStr), 1);
        ASSERT_EQ(link.io->ReadSerNum(serNum), 1);
        // The read text loses the blank padding, so the expectation is trimmed the same way.
        EXPECT_EQ(idStr, QString::fromLatin1(IdText(GetDevTypeIdStr(t).toLatin1().constData()).c_str()).trimmed());
        EXPECT_EQ(serNum, QStringLiteral("ab123"));
        // A lower-case serial read back is expected to pass against an upper-case entered one.
        EXPECT_TRUE(CheckSerNum(&link.ctx, QStringLiteral("AB123"), serNum));
        // Exactly two reads are expected, in call order, each spanning its whole area. A read that
        // was split, repeated or shifted would fail here.
        const auto reads = link.reg.Reads();
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0], std::make_pair(id.start, id.count));
        EXPECT_EQ(reads[1], std::make_pair(sn.start, sn.count));
        EXPECT_TRUE(link.ctx.Operations().contains(QStringLiteral("Чтение ID устройства")));
        EXPECT_TRUE(link.ctx.Operations().contains(QStringLiteral("Чтение серийного номера")));
    }
}

TEST(DeviceIORead, IdentificationAndSerialMismatchTexts)
{
    CDeviceLink link(DEV_RZK05M_32);
    ASSERT_TRUE(link.IsOpen());
    // A model 3 device entered as model 4.
    link.reg.SetText(0, 16, IdText("RZK-04M-230 32"));
    // Three registers hold the six serial characters "000777".
    link.reg.SetText(305, 3, "000777");
    QString idStr;
    QString serNum;
    ASSERT_EQ(link.io->ReadIdStr(idStr), 1);
    EXPECT_FALSE(CheckIdStr(&link.ctx, DEV_RZK05M_32, idStr));
    // The error text quotes the identification exactly as it was read.
    EXPECT_EQ(link.ctx.GetLastErrorText(),
              QStringLiteral("Считанный идентификатор \"%1\" не соответствует типу прибора \"RZK-05M-230 32\".")
                  .arg(idStr));
    ASSERT_EQ(link.io->ReadSerNum(serNum), 1);
    EXPECT_FALSE(CheckSerNum(&link.ctx, QStringLiteral("000778"), serNum));
    EXPECT_EQ(link.ctx.GetLastErrorText(),
              QStringLiteral("Считанный серийный номер \"000777\" не соответствует заданному \"000778\"."));
}

// Malformed text answers are expected to still return 1, with the text cut to what actually
// arrived.
TEST(DeviceIORead, UnusableTextAnswersGiveEmptyTextWithSuccess)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    // Byte count 0, then a byte count larger than the bytes that came.
    link.reg.SetReadHook([](uint16_t start, uint16_t) -> std::optional<Bytes> {
        if (start == 0)
            return Bytes{};
        return std::nullopt;
    });
    link.reg.SetAnswerHook([](uint8_t, Bytes& payload) {
        // A payload of 7 is the byte count plus 6 data bytes. Resizing to 4 keeps the byte count
        // claiming 6 but delivers only 3.
        if (payload.size() == 7)  // serial number: claim 6 bytes, send 3
        {
            payload.resize(4);
        }
    });
    link.reg.SetText(301, 3, "XY9");
    // Seeding "old" shows that an empty answer clears the output instead of leaving the previous
    // value.
    QString idStr = QStringLiteral("old");
    QString serNum;
    EXPECT_EQ(link.io->ReadIdStr(idStr), 1);
    EXPECT_TRUE(idStr.isEmpty());
    EXPECT_EQ(link.io->ReadSerNum(serNum), 1);
    EXPECT_EQ(serNum, QStringLiteral("XY9"));  // never more than the answer holds
}

TEST(DeviceIORead, ExceptionAnswerFailsWithItsText)
{
    CDeviceLink link(DEV_RZK04M_32);
    ASSERT_TRUE(link.IsOpen());
    // Returning 2 for reads at 3107 makes the peer answer with exception code 2; returning 0 lets
    // other reads answer normally.
    link.reg.SetExceptionHook([](uint8_t, uint16_t start) -> uint8_t { return start == 3107 ? 2 : 0; });
    uint16_t state = 77;
    EXPECT_EQ(link.io->ReadStatDev(state), 0);
    // On failure the output is reset to 0 rather than keeping 77.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(link.ctx.GetLastErrorText(), QStringLiteral("Недействительный адрес"));
}

TEST(DeviceIORead, ClockReadAndWrite)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    // Bytes are given in the order seconds, minutes, hours, day, month, two-digit year. So
    // {5,4,3,2,1,25} reads back as 2025-01-02 03:04:05.
    link.reg.SetRegisters(3101, {5, 4, 3, 2, 1, 25});
    QDateTime t;
    ASSERT_EQ(link.io->ReadTimeDev(t), 1);
    EXPECT_EQ(t, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));

    // Writing 2025-12-31 23:59:58 must produce one write of three registers, with bytes in the
    // same order as the read.
    ASSERT_EQ(link.io->WriteTimeDev(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58))), 1);
    const auto writes = link.reg.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].start, 3101);
    EXPECT_EQ(writes[0].count, 3);
    EXPECT_EQ(writes[0].bytes, (Bytes{58, 59, 23, 31, 12, 25}));
    EXPECT_EQ(link.ctx.Operations().last(), QStringLiteral("Установка даты и времени"));

    _CLOCK_RZK raw;
    // The raw read returns what the write just stored, so the peer keeps written registers.
    ASSERT_EQ(link.io->ReadTimeDevRaw(raw), 1);
    EXPECT_EQ(raw.Text(), QStringLiteral("2025-12-31 23:59:58"));
}

TEST(DeviceIORead, ClockWithOtherThanSixBytesFails)
{
    // Both too few (4) and too many (8) clock bytes must fail.
    for (size_t n : {4u, 8u}) {
        CDeviceLink link(DEV_RZK17M_32);
        ASSERT_TRUE(link.IsOpen());
        link.reg.SetReadHook([n](uint16_t, uint16_t) -> std::optional<Bytes> { return Bytes(n, 1); });
        QDateTime t;
        EXPECT_EQ(link.io->ReadTimeDev(t), 0) << n;
        // A single recorded read shows that the failure comes without a repeated request.
        EXPECT_EQ(link.reg.Reads().size(), 1u);
    }
}

TEST(DeviceIORead, CurrentDataOfEachModelInDeviceOrder)
{
    for (int t = 1; t <= DEV_TYPE_COUNT; ++t) {
        SCOPED_TRACE(t);
        CDeviceLink link(t);
        ASSERT_TRUE(link.IsOpen());
        const SRegArea area = GetRegArea(t, AREA_CUR_DATA);
        // Bytes 0x80+i make every byte distinct, with the high bit set, so any reordering or sign
        // handling of bytes shows up in the comparison.
        Bytes regs(area.count * 2u);
        for (size_t i = 0; i < regs.size(); ++i)
            regs[i] = static_cast<uint8_t>(0x80 + i);
        link.reg.SetRegisters(area.start, regs);
        QByteArray data;
        ASSERT_EQ(link.io->ReadCurVal(data), 1);
        // The area's register count times two must equal the model's current-data size.
        EXPECT_EQ(static_cast<unsigned>(data.size()), GetCurDataSize(t));
        // The data must come back byte for byte in register order, with no swapping within
        // registers.
        EXPECT_EQ(data, QByteArray(reinterpret_cast<const char*>(regs.data()), static_cast<qsizetype>(regs.size())));
        EXPECT_EQ(link.ctx.Operations().last(), QStringLiteral("Чтение текущих данных"));
    }
}

TEST(DeviceIORead, SingleRegisterReadsFollowTheModelsAreas)
{
    // Each case lists the registers that the model uses for the last archive number, the state
    // word and the full-stroke time of systems A and B.
    struct SCase
    {
        int type;
        uint16_t lastArch, state, strokeA, strokeB;
    } cases[] = {
        {DEV_RZK04M_03, 2101, 3107, 1105, 1105},
        {DEV_RZK05M_03, 2103, 3107, 1107, 1307},
        {DEV_RZK17M_32, 2103, 3107, 1107, 1307},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CDeviceLink link(c.type);
        ASSERT_TRUE(link.IsOpen());
        link.reg.SetRegisters(c.lastArch, Reg16(891));
        link.reg.SetRegisters(c.state, Reg16(0x8421));
        link.reg.SetRegisters(c.strokeA, Reg16(120));
        // For RZK04M_03 both systems share register 1105, so system B is expected to read the same
        // 120 as system A.
        if (c.strokeB != c.strokeA)
            link.reg.SetRegisters(c.strokeB, Reg16(240));
        uint16_t last = 0, state = 0, strokeA = 0, strokeB = 0;
        ASSERT_EQ(link.io->ReadNumLastArch(last), 1);
        ASSERT_EQ(link.io->ReadStatDev(state), 1);
        ASSERT_EQ(link.io->ReadTimeFullMove(CDeviceIO_RZK::SYSTEM_A, strokeA), 1);
        ASSERT_EQ(link.io->ReadTimeFullMove(CDeviceIO_RZK::SYSTEM_B, strokeB), 1);
        EXPECT_EQ(last, 891);
        EXPECT_EQ(state, 0x8421);
        EXPECT_EQ(strokeA, 120);
        EXPECT_EQ(strokeB, c.strokeB != c.strokeA ? 240 : 120);
        const QStringList ops = link.ctx.Operations();
        EXPECT_TRUE(ops.contains(QStringLiteral("Чтение номера последней архивной записи")));
        EXPECT_TRUE(ops.contains(QStringLiteral("Чтение состояния прибора")));
        EXPECT_TRUE(ops.contains(QStringLiteral("Чтение времени полного хода")));
    }
}

TEST(DeviceIORead, WrongSizedRegisterAnswersGiveZeroWithSuccess)
{
    CDeviceLink link(DEV_RZK04M_32);
    ASSERT_TRUE(link.IsOpen());
    // Every single-register read gets 4 bytes instead of 2.
    link.reg.SetReadHook([](uint16_t, uint16_t) -> std::optional<Bytes> { return Bytes{1, 2, 3, 4}; });
    uint16_t last = 9, state = 9, stroke = 9;
    EXPECT_EQ(link.io->ReadNumLastArch(last), 1);
    EXPECT_EQ(link.io->ReadStatDev(state), 1);
    EXPECT_EQ(link.io->ReadTimeFullMove(CDeviceIO_RZK::SYSTEM_A, stroke), 1);
    // A wrong-sized answer still returns 1 but writes 0 over the seeded 9s.
    EXPECT_EQ(last, 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(stroke, 0);
}

TEST(DeviceIORead, RegulationTypeOnlyWhereTheModelHasIt)
{
    CDeviceLink m5(DEV_RZK17M_32);
    ASSERT_TRUE(m5.IsOpen());
    m5.reg.SetRegisters(1146, Reg16(0x0301));
    // 0x0100 has low byte 0 and high byte 1, so b ending up 0 shows that the high byte is ignored.
    m5.reg.SetRegisters(1346, Reg16(0x0100));
    uint8_t a = 9, b = 9;
    ASSERT_EQ(m5.io->ReadTypeReg(CDeviceIO_RZK::SYSTEM_A, a), 1);
    ASSERT_EQ(m5.io->ReadTypeReg(CDeviceIO_RZK::SYSTEM_B, b), 1);
    EXPECT_EQ(a, 1);  // the low byte
    EXPECT_EQ(b, 0);
    EXPECT_EQ(m5.ctx.Operations().last(), QStringLiteral("Чтение типа регулирования"));

    CDeviceLink m3(DEV_RZK04M_32);
    ASSERT_TRUE(m3.IsOpen());
    uint8_t t = 0;
    EXPECT_EQ(m3.io->ReadTypeReg(CDeviceIO_RZK::SYSTEM_A, t), 0);
    // The model without a regulation type refuses with 0 before anything is sent, so the peer
    // counts no request.
    EXPECT_EQ(m3.peer.RequestCount(), 0u);
}

TEST(DeviceIORead, PauseAfterEverySuccessfulExchange)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    uint16_t v = 0;
    ASSERT_EQ(link.io->ReadStatDev(v), 1);
    ASSERT_EQ(link.io->ReadStatDev(v), 1);
    // Only the first reply's end time is needed: it is compared with the second request's start.
    const auto replies = link.peer.ReplyEndTimes();
    const auto requests = link.peer.RequestTimes();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_GE(replies.size(), 1u);
    // The next request never leaves before the pause after the previous answer has run out.
    EXPECT_GE(requests[1] - replies[0], std::chrono::milliseconds(CDeviceIO_RZK::PAUSE_AFTER_EXCHANGE_MS));
}

TEST(DeviceIORead, AsciiFramingReadsTheSame)
{
    CDeviceLink link(DEV_RZK05M_03, ModBus::MODE_ASCII);
    ASSERT_TRUE(link.IsOpen());
    link.reg.SetRegisters(3107, Reg16(0xBEEF));
    uint16_t state = 0;
    ASSERT_EQ(link.io->ReadStatDev(state), 1);
    EXPECT_EQ(state, 0xBEEF);
    ASSERT_EQ(link.peer.Requests().size(), 1u);
    // An ASCII frame starts with ':'. The value read must match what RTU framing gives.
    EXPECT_EQ(link.peer.Requests()[0].front(), ':');
}

}  // namespace
