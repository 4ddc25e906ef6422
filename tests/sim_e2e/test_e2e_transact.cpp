// The core's transaction against the simulator's faults: the texts a user would see.
#include "e2efixture.h"

#include "link/mbframe.h"

#include <chrono>

using dkssim::EFaultType;
using dkssim::EReqKind;

namespace {

// One fault and the text the user must see for it. name becomes the test name, and value is passed
// to e2e::Fault with the type: as the delay for Delay and as the exception code for Exception.
struct SFaultCase
{
    const char* name;
    EFaultType type;
    int value;
    const char* text;
};

class TransactFaults : public testing::TestWithParam<SFaultCase>
{
};

TEST_P(TransactFaults, ReportsTheProgramsText)
{
    const SFaultCase& c = GetParam();
    // Each case is checked in RTU and then in ASCII framing, each on a simulator of its own.
    for (bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "ASCII" : "RTU");
        dkssim::CRegulatorSim sim;
        std::string error;
        ASSERT_TRUE(sim.Start(e2e::DemoConfig(e2e::ELine::Tcp, ascii), error)) << error;
        sim.AddFault(e2e::Fault(3, EReqKind::Id, c.type, c.value));
        // ascii goes to both the simulator config and the link, so both ends frame alike. cntRep 0
        // makes the first failure final.
        auto link = e2e::OpenLink(e2e::ELine::Tcp, sim, 3, 0, ascii, 400, 100);
        // This reads 16 registers from 0 on device 3. The expected texts show that the simulator
        // treats this read as the identification request the fault is set on.
        ModBus::CMBFraneRDRegisters req(ascii ? ModBus::MODE_ASCII : ModBus::MODE_RTU, 3, 0, 16);
        ModBus::CMBFrameAnswerBase ans;
        // Transact returns 0 in every case, so the text is the only thing that tells the cases
        // apart.
        EXPECT_EQ(link->device->Transact(&req, &ans), 0);
        EXPECT_EQ(link->ctx.GetLastErrorText(), QString::fromUtf8(c.text));
    }
}

// Truncated and Garbage answers give the same CRC text as a bad checksum, and the 1500 delay gives
// the same text as no answer. Code 9 is not defined by Modbus, so it falls back to a generic text
// that shows the number. Codes 1, 2, 3, 4, 6 and 11 each have a text of their own.
INSTANTIATE_TEST_SUITE_P(
    Sim, TransactFaults,
    testing::Values(SFaultCase{"NoAnswer", EFaultType::NoAnswer, 0, "Нет ответа от прибора..."},
                    SFaultCase{"LateAnswer", EFaultType::Delay, 1500, "Нет ответа от прибора..."},
                    SFaultCase{"BadChecksum", EFaultType::BadChecksum, 0, "Неверная CRC принятого пакета."},
                    SFaultCase{"Truncated", EFaultType::Truncate, 0, "Неверная CRC принятого пакета."},
                    SFaultCase{"Garbage", EFaultType::Garbage, 4, "Неверная CRC принятого пакета."},
                    SFaultCase{"Exception1", EFaultType::Exception, 1, "Недействительная функция"},
                    SFaultCase{"Exception2", EFaultType::Exception, 2, "Недействительный адрес"},
                    SFaultCase{"Exception3", EFaultType::Exception, 3, "Недействительное значение данных"},
                    SFaultCase{"Exception4", EFaultType::Exception, 4, "Ошибка в устройстве"},
                    SFaultCase{"Exception6", EFaultType::Exception, 6, "Устройство занято"},
                    SFaultCase{"Exception11", EFaultType::Exception, 11, "Конечное устройство не доступно"},
                    SFaultCase{"Exception9", EFaultType::Exception, 9, "Неизвестный код результата: 9"}),
    [](const testing::TestParamInfo<SFaultCase>& info) { return std::string(info.param.name); });

// One link with one repeat serves every round. Each fault is limited to one request by its
// trailing 1, so the first attempt fails and the repeat succeeds.
TEST(TransactRepeats, AOnceLostAnswerIsRepeatedAndAnExceptionIsNot)
{
    dkssim::CRegulatorSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(e2e::DemoConfig(e2e::ELine::Tcp), error)) << error;
    auto link = e2e::OpenLink(e2e::ELine::Tcp, sim, 5, 1, false, 400, 100);
    for (EFaultType lost : {EFaultType::NoAnswer, EFaultType::BadChecksum, EFaultType::Garbage}) {
        sim.AddFault(e2e::Fault(5, EReqKind::Serial, lost, 0, 1));
        const unsigned before = sim.RequestCount();
        ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 5, 305, 3);
        ModBus::CMBFrameAnswerBase ans;
        EXPECT_EQ(link->device->Transact(&req, &ans), 1) << link->ctx.GetLastErrorText().toStdString();
        // Exactly two requests reached the simulator: the lost one and its single repeat.
        EXPECT_EQ(sim.RequestCount() - before, 2u) << "one repeat";
    }
    sim.AddFault(e2e::Fault(5, EReqKind::Serial, EFaultType::Exception, 2, 1));
    const unsigned before = sim.RequestCount();
    ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 5, 305, 3);
    ModBus::CMBFrameAnswerBase ans;
    // An exception answer is a valid answer and is not repeated, so Transact fails after one
    // request even though a repeat is allowed.
    EXPECT_EQ(link->device->Transact(&req, &ans), 0);
    EXPECT_EQ(link->ctx.GetLastErrorText(), QStringLiteral("Недействительный адрес"));
    EXPECT_EQ(sim.RequestCount() - before, 1u);
}

}  // namespace

namespace {

// A gateway that hangs up after two answers: the program says so at once, without waiting
// out the answer timeout.
TEST(TransactDrop, ADroppedConnectionIsReportedAtOnce)
{
    dkssim::CRegulatorSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(e2e::DemoConfig(e2e::ELine::Tcp), error)) << error;
    dkssim::SFault drop;
    // With no request kind given, drop=2 hits requests of any kind to device 3: two are answered,
    // then the connection is closed.
    ASSERT_TRUE(dkssim::ParseFault("address=3,drop=2", drop, error)) << error;
    sim.AddFault(drop);
    auto link = e2e::OpenLink(e2e::ELine::Tcp, sim, 3, 1, false, 400, 100);
    for (int i = 0; i < 2; ++i) {
        ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 3, 0, 16);
        ModBus::CMBFrameAnswerBase ans;
        EXPECT_EQ(link->device->Transact(&req, &ans), 1) << i;
    }
    ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 3, 0, 16);
    ModBus::CMBFrameAnswerBase ans;
    // Only the failing transaction, repeat included, is timed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link->device->Transact(&req, &ans), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // The repeat finds the connection gone when it writes.
    EXPECT_EQ(link->ctx.GetLastErrorText(),
              QStringLiteral("Ошибка записи в сокет:\n# 10053 - \"Преждевременный разрыв соединения.\""));
}

}  // namespace
