// Faults of the simulator met by the core's device operations, with the texts the user sees.
#include "e2efixture.h"

#include "device/modeltable.h"
#include "device/rzkparam.h"

#include <QDateTime>

using dkssim::EFaultType;
using dkssim::EReqKind;
using e2e::ELine;

namespace {

// Each test runs once per line type from the instantiation below. gtest builds a new fixture for
// every test, so each test has its own freshly started simulator.
class DeviceFaults : public testing::TestWithParam<ELine>
{
protected:
    void SetUp() override
    {
        std::string error;
        // A simulator that fails to start stops the test here, before its body adds faults, and
        // error carries the simulator's reason.
        ASSERT_TRUE(m_sim.Start(e2e::DemoConfig(GetParam()), error)) << error;
    }
    // model is the device number that the tests key their faults on. cntRep defaults to 0, so a
    // failed request is not repeated unless the test asks for repeats.
    std::unique_ptr<e2e::SLink> Open(int model, uint8_t cntRep = 0)
    {
        return e2e::OpenLink(GetParam(), m_sim, model, cntRep, false, 500, 20);
    }
    dkssim::CRegulatorSim m_sim;
};

TEST_P(DeviceFaults, WrongIdentificationAndSerialNumber)
{
    m_sim.AddFault(e2e::Fault(3, EReqKind::Id, EFaultType::WrongId));
    m_sim.AddFault(e2e::Fault(3, EReqKind::Serial, EFaultType::WrongSerial));
    auto link = Open(3);
    QString id, serial;
    // Both wrong answers are well-formed, so the reads return 1. Only the check after each read
    // fails, and each check sets its own last error text.
    ASSERT_EQ(link->device->ReadIdStr(id), 1);
    EXPECT_FALSE(CheckIdStr(&link->ctx, 3, id));
    EXPECT_EQ(link->ctx.GetLastErrorText(),
              QStringLiteral("Считанный идентификатор \"RZK-05M-230  32 v2.17 2019-03-11\" не соответствует "
                             "типу прибора \"RZK-04M-230 32\"."));
    ASSERT_EQ(link->device->ReadSerNum(serial), 1);
    EXPECT_FALSE(CheckSerNum(&link->ctx, link->task.ser_num, serial));
    EXPECT_EQ(link->ctx.GetLastErrorText(),
              QStringLiteral("Считанный серийный номер \"000000\" не соответствует заданному \"E2E003\"."));
}

TEST_P(DeviceFaults, SilentDeviceAndExceptionOnASettingsRead)
{
    m_sim.AddFault(e2e::Fault(2, EReqKind::CurData, EFaultType::NoAnswer));
    m_sim.AddFault(e2e::Fault(2, EReqKind::ParamRead, EFaultType::Exception, 2));
    auto link = Open(2, 1);
    QByteArray data;
    // The current-data request stays unanswered even with one repeat, so the read returns 0 and
    // leaves data empty.
    EXPECT_EQ(link->device->ReadCurVal(data), 0);
    EXPECT_EQ(link->ctx.GetLastErrorText(), QStringLiteral("Нет ответа от прибора..."));
    EXPECT_TRUE(data.isEmpty());
    _SYSTEM_RZK05 block;
    // Exception code 2 on the parameter read comes back as the Modbus illegal-address text.
    EXPECT_EQ(link->device->ReadParamSystem(CDeviceIO_RZK::SYSTEM_A, block), 0);
    EXPECT_EQ(link->ctx.GetLastErrorText(), QStringLiteral("Недействительный адрес"));
    // The device still answers what is not broken.
    QString serial;
    EXPECT_EQ(link->device->ReadSerNum(serial), 1);
    EXPECT_EQ(serial, QStringLiteral("E2E002"));
}

TEST_P(DeviceFaults, ArchiveReadBrokenOffInTheMiddleDeliversNothing)
{
    // Three archive requests go through, then the line goes down.
    dkssim::SFault drop;
    std::string error;
    ASSERT_TRUE(dkssim::ParseFault("address=5,request=arch,drop=3", drop, error)) << error;
    m_sim.AddFault(drop);
    auto link = Open(5);
    QDateTime clock;
    ASSERT_EQ(link->device->ReadTimeDev(clock), 1);
    QDateTime end = clock.addSecs(-3600);
    // end is one hour before the device clock, cut to the whole hour: a clock of 14:37:12 gives
    // 13:37:12 and then 13:00:00.
    end.setTime(QTime(end.time().hour(), 0));
    QByteArray out;
    // count starts at 99, so the check below proves that the failed read reset it to 0.
    unsigned count = 99;
    EXPECT_EQ(link->device->ReadArchH(end, 200, &out, &count, GetParam() == ELine::Modem ? 4 : 0), 0);
    // Whatever the requests before the drop brought is discarded; the read delivers nothing.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(count, 0u);
    // TCP: the socket is closed, which is reported at once. Modem: the carrier is lost and
    // the modem's "NO CARRIER" is no frame. Serial line: a pty cannot hang up, the request is
    // simply not answered.
    QString expected = QStringLiteral("Нет ответа от прибора...");
    // The default text is the serial line's; the modem and TCP cases replace it.
    if (GetParam() == ELine::Modem)
        expected = QStringLiteral("Неверная CRC принятого пакета.");
    if (GetParam() == ELine::Tcp)
        expected = QStringLiteral("Ошибка обмена сокета:\n# 10053 - \"Преждевременный разрыв соединения.\"");
    EXPECT_EQ(link->ctx.GetLastErrorText(), expected);
}

TEST_P(DeviceFaults, ArchiveAnswerCutShortIsRefused)
{
    // An archive answer cut short fails its checksum; with one repeat the read goes through.
    m_sim.AddFault(e2e::Fault(1, EReqKind::Archive, EFaultType::Truncate, 0, 1));
    // cntRep 1 gives the truncated answer one repeat. The trailing 1 in the fault limits it to a
    // single answer, so the repeat comes back intact.
    auto link = Open(1, 1);
    QDateTime clock;
    ASSERT_EQ(link->device->ReadTimeDev(clock), 1);
    QDateTime end = clock.addSecs(-3600);
    end.setTime(QTime(end.time().hour(), 0));
    QByteArray out;
    unsigned count = 0;
    ASSERT_EQ(link->device->ReadArchH(end, 10, &out, &count, 0), 1) << link->ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(count, 10u);
    // Errors() still holds the CRC message of the refused answer even though the read succeeded.
    EXPECT_TRUE(link->ctx.Errors().contains(QStringLiteral("Неверная CRC принятого пакета.")));
}

// The lambda names each instance after its line, so a failure shows which line broke.
INSTANTIATE_TEST_SUITE_P(Sim, DeviceFaults, testing::Values(ELine::Tcp, ELine::Pty, ELine::Modem),
                         [](const testing::TestParamInfo<ELine>& info) { return e2e::LineName(info.param); });

// Each dial outcome gets its own simulator, whose modem answers the number in outcomes with that
// outcome. Open must then return 0, leave the connection closed and set the outcome's text.
TEST(ModemFaults, DialResultsAreReported)
{
    struct SCase
    {
        dkssim::EDialOutcome outcome;
        const char* text;
    } cases[] = {{dkssim::EDialOutcome::Busy, "Линия занята"},
                 {dkssim::EDialOutcome::NoCarrier, "Соединение не установлено"},
                 {dkssim::EDialOutcome::NoDialtone, "Отсутствие несущей в линии"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        dkssim::SSimConfig config = e2e::DemoConfig(ELine::Modem);
        config.modemConfig.outcomes["5551234"] = c.outcome;
        dkssim::CRegulatorSim sim;
        std::string error;
        ASSERT_TRUE(sim.Start(config, error)) << error;
        auto link = e2e::MakeLink(ELine::Modem, sim, 1);
        EXPECT_EQ(link->conn->Open(), 0);
        EXPECT_FALSE(link->conn->IsOpen());
        EXPECT_EQ(link->ctx.GetLastErrorText(), QString::fromUtf8(c.text));
    }
}

}  // namespace
