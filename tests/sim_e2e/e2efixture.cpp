/*
 * Builds what the end-to-end tests share: a simulator configuration with one device of each model,
 * and links from the core's channel classes to it over TCP, over the pty found through the serial
 * port map, or over a modem dialled on that pty. MakeLink pairs the channel with its parameters, a
 * task naming the device, and a CDeviceIO_RZK that uses the channel. OpenLink adds Open, and Fault
 * fills a simulator fault in one call.
 */
#include "e2efixture.h"

#include "link/channeliocom.h"
#include "link/channeliomodem.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/mbframe.h"

#include <QSettings>

namespace e2e {

// Gives the names used in parameterised case names and traces, with "?" for a value outside the
// enum.
const char* LineName(ELine line)
{
    switch (line) {
    case ELine::Tcp: return "Tcp";
    case ELine::Pty: return "Pty";
    case ELine::Modem: return "Modem";
    }
    return "?";
}

// The device holds a raw pointer to the connection, so it is destroyed first and the connection is
// closed after it.
SLink::~SLink()
{
    device.reset();
    if (conn)
        conn->Close(false);
}

dkssim::SSimConfig DemoConfig(ELine line, bool ascii)
{
    dkssim::SSimConfig c;
    c.ascii = ascii;
    c.tcp = line == ELine::Tcp;
    // A modem line is a pty with the modem flag on top.
    c.pty = line != ELine::Tcp;
    c.modem = line == ELine::Modem;
    // No pacing: each answer goes out in one write, so a busy machine cannot tear it apart
    // between two bytes (pacing has tests of its own).
    c.baud = 0;
    c.modemConfig.dialDelayMs = 200;
    std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    // The current hour's start plus 600 s. For example, at 14:37:25 this gives 14:00:00 + 600 s =
    // 14:10:00.
    c.clockStart = now - lt.tm_min * 60 - lt.tm_sec + 600;
    for (int model = 1; model <= 7; ++model) {
        dkssim::SDeviceSpec d;
        d.model = model;
        d.address = static_cast<uint8_t>(model);
        // Serial "E2E00<model>" is the same text MakeLink puts into the task, so identity checks
        // pass.
        d.serial = "E2E00" + std::to_string(model);
        c.devices.push_back(d);
    }
    return c;
}

namespace {

// Stores the pty path under the COM key the serial channel looks up. sync writes it out before the
// channel is opened.
void MapSimPort(const std::string& path)
{
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(SIM_COM_PORT), QString::fromStdString(path));
    settings.sync();
}

}  // namespace

std::unique_ptr<SLink> OpenLink(ELine line, const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep, bool ascii,
                                uint32_t delAnsw, uint16_t delBytesMax)
{
    auto link = MakeLink(line, sim, model, cntRep, ascii, delAnsw, delBytesMax);
    // Open returns 1 on success. A failure is only an EXPECT, and the link is still returned.
    EXPECT_EQ(link->conn->Open(), 1) << link->ctx.GetLastErrorText().toStdString();
    return link;
}

std::unique_ptr<SLink> MakeLink(ELine line, const dkssim::CRegulatorSim& sim, int model, uint8_t cntRep, bool ascii,
                                uint32_t delAnsw, uint16_t delBytesMax)
{
    auto link = std::make_unique<SLink>();
    std::unique_ptr<CChannelParamBase> param;
    if (line == ELine::Tcp) {
        auto p = std::make_unique<CChannelParamTCPIP>();
        p->ip = QStringLiteral("127.0.0.1");
        p->port = sim.TcpPort();
        p->del_open = 5000;
        p->del_answ = delAnsw;
        p->del_bytes_max = delBytesMax;
        link->conn = std::make_unique<CChannelIOTCPIP>(&link->ctx, &link->ctx.RunningFlag());
        param = std::move(p);
    } else if (line == ELine::Pty) {
        MapSimPort(sim.PtyPath());
        auto p = std::make_unique<CChannelParamCOM>();
        p->num_com = SIM_COM_PORT;
        p->baud = 115200;
        p->del_answ = delAnsw;
        p->del_bytes_max = delBytesMax;
        link->conn = std::make_unique<CChannelIOCOM>(&link->ctx, &link->ctx.RunningFlag());
        param = std::move(p);
    } else {
        MapSimPort(sim.PtyPath());
        auto p = std::make_unique<CChannelParamModem>();
        p->num_com = SIM_COM_PORT;
        p->baud = 9600;
        p->del_answ = std::max<uint32_t>(delAnsw, 2000);  // modem replies take their time
        p->del_bytes_max = delBytesMax;
        p->del_ring = 10000;
        p->num_tel = QStringLiteral("5551234");
        link->conn = std::make_unique<CChannelIOModem>(&link->ctx, &link->ctx.RunningFlag());
        param = std::move(p);
    }
    // SetParam runs before the parameters move into the task, which holds them for the rest of the
    // link's life.
    EXPECT_EQ(link->conn->SetParam(*param), 1);
    // The address equals the model in DemoConfig, so the model number serves as both the network
    // number and the device type.
    link->task.num_net = static_cast<uint8_t>(model);
    link->task.cnt_rep = cntRep;
    link->task.modbus_mode = ascii ? ModBus::MODE_ASCII : ModBus::MODE_RTU;
    link->task.type_dev = static_cast<uint8_t>(model);
    link->task.ser_num = QStringLiteral("E2E00%1").arg(model);
    link->task.param = std::move(param);
    // The device gets the connection's raw pointer, so it must not outlive this SLink.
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
