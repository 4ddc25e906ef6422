// The simulator's answers that test where an answer ends: stray bytes behind a complete
// answer, a pause in the middle of one, a byte count that promises more than comes. Run with
// the early end on and off, over every kind of line and both framings.
#include "e2efixture.h"

#include "device/rzktime.h"

#include <tuple>

using dkssim::EFaultType;
using dkssim::EReqKind;
using e2e::ELine;

namespace {

constexpr int kModel = 3;
const QString kBadCrc = QStringLiteral("Неверная CRC принятого пакета.");

class AnswerEnd : public testing::TestWithParam<std::tuple<ELine, bool>>
{
protected:
    ELine Line() const { return std::get<0>(GetParam()); }
    bool Ascii() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(e2e::DemoConfig(Line(), Ascii()), error)) << error;
    }
    // One attempt per request, an inter-byte silence well above the simulator's pause.
    std::unique_ptr<e2e::SLink> Open(bool earlyEnd)
    {
        auto link = e2e::MakeLink(Line(), m_sim, kModel, 0, Ascii(), 1000, 250);
        link->conn->SetAnswerEndsAtLength(earlyEnd);
        EXPECT_EQ(link->conn->Open(), 1) << link->ctx.GetLastErrorText().toStdString();
        return link;
    }
    // The serial number read, or the last error text.
    static QString SerialOrError(e2e::SLink& link)
    {
        QString serial;
        return link.device->ReadSerNum(serial) ? serial : link.ctx.GetLastErrorText();
    }

    dkssim::CRegulatorSim m_sim;
};

TEST_P(AnswerEnd, StrayBytesBehindAnAnswer)
{
    for (bool earlyEnd : {true, false}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        auto link = Open(earlyEnd);
        m_sim.AddFault(e2e::Fault(kModel, EReqKind::Serial, EFaultType::Trailing, 4, 1));
        // Ended by its length, the answer is whole and the stray bytes are dropped before
        // the next request; ended by silence, they spoil it as they always did.
        EXPECT_EQ(SerialOrError(*link), earlyEnd ? QStringLiteral("E2E003") : kBadCrc);
        EXPECT_EQ(SerialOrError(*link), QStringLiteral("E2E003"));
    }
}

TEST_P(AnswerEnd, APauseShorterThanTheSilenceKeepsOneAnswer)
{
    for (bool earlyEnd : {true, false}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        auto link = Open(earlyEnd);
        m_sim.AddFault(e2e::Fault(kModel, EReqKind::Serial, EFaultType::Pause, 80, 1));
        EXPECT_EQ(SerialOrError(*link), QStringLiteral("E2E003"));
    }
}

TEST_P(AnswerEnd, AByteCountLongerThanTheAnswerEndsBySilenceAsBefore)
{
    // No early end for a frame that promises more than comes: both modes give the same.
    std::string outcome[2];
    for (bool earlyEnd : {true, false}) {
        SCOPED_TRACE(earlyEnd ? "early end" : "silence");
        auto link = Open(earlyEnd);
        m_sim.AddFault(e2e::Fault(kModel, EReqKind::Clock, EFaultType::LongCount, 2, 1));
        _CLOCK_RZK clock;
        link->ctx.SetLastErrorText(QStringLiteral("-"));
        const int result = link->device->ReadTimeDevRaw(clock);
        outcome[earlyEnd ? 0 : 1] = std::to_string(result) + " " + link->ctx.GetLastErrorText().toStdString();
        // The line is clean again for the next request.
        EXPECT_EQ(link->device->ReadTimeDevRaw(clock), 1) << link->ctx.GetLastErrorText().toStdString();
    }
    EXPECT_EQ(outcome[0], outcome[1]);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<ELine, bool>>& info)
{
    return std::string(e2e::LineName(std::get<0>(info.param))) + (std::get<1>(info.param) ? "Ascii" : "Rtu");
}

INSTANTIATE_TEST_SUITE_P(Sim, AnswerEnd,
                         testing::Combine(testing::Values(ELine::Tcp, ELine::Pty, ELine::Modem), testing::Bool()),
                         CaseName);

}  // namespace
