#include "e2efixture.h"

#include "link/mbframe.h"

namespace e2e {

dkssim::SSimConfig DemoTcp(bool ascii)
{
    dkssim::SSimConfig c;
    c.tcp = true;
    c.ascii = ascii;
    for (int model = 1; model <= 7; ++model) {
        dkssim::SDeviceSpec d;
        d.model = model;
        d.address = static_cast<uint8_t>(model);
        d.serial = "E2E00" + std::to_string(model);
        c.devices.push_back(d);
    }
    return c;
}

std::unique_ptr<SLink> OpenTcp(const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep, bool ascii,
                               uint32_t delAnsw, uint16_t delBytesMax)
{
    auto link = std::make_unique<SLink>();
    auto param = std::make_unique<CChannelParamTCPIP>();
    param->ip = QStringLiteral("127.0.0.1");
    param->port = sim.TcpPort();
    param->del_open = 5000;
    param->del_answ = delAnsw;
    param->del_bytes_max = delBytesMax;
    link->conn = std::make_unique<CChannelIOTCPIP>(&link->ctx, &link->ctx.RunningFlag());
    EXPECT_EQ(link->conn->SetParam(*param), 1);
    EXPECT_EQ(link->conn->Open(), 1) << link->ctx.GetLastErrorText().toStdString();
    link->task.num_net = static_cast<uint8_t>(model);
    link->task.cnt_rep = cntRep;
    link->task.modbus_mode = ascii ? ModBus::MODE_ASCII : ModBus::MODE_RTU;
    link->task.type_dev = static_cast<uint8_t>(model);
    link->task.ser_num = QStringLiteral("E2E00%1").arg(model);
    link->task.param = std::move(param);
    link->device = std::make_unique<CDeviceIO_RZK>(&link->ctx, link->task, link->conn.get(), model);
    return link;
}

dkssim::SFault Fault(int address, dkssim::EReqKind request, dkssim::EFaultType type, int value, int times)
{
    dkssim::SFault f;
    f.address = address;
    f.request = request;
    f.type = type;
    f.value = value;
    f.times = times;
    return f;
}

}  // namespace e2e
