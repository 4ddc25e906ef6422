#pragma once

#include "device/paramtaskio.h"
#include "sim/simserver.h"
#include "support/simregulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A simulator on a loopback TCP port of its own, and tasks that reach its devices.
class SimOnTcp
{
public:
    explicit SimOnTcp(dkssim::SSimConfig config)
    {
        config.tcp = true;
        config.tcpHost = "127.0.0.1";
        config.tcpPort = 0;
        std::string error;
        started = sim.Start(config, error);
        EXPECT_TRUE(started) << error;
    }
    ~SimOnTcp() { sim.Stop(); }

    static dkssim::SDeviceSpec Device(int model, int address, const std::string& serial)
    {
        return SimRegulator(model, address, serial, 48);
    }

    CParamTaskIO Task(int model, int address, const QString& serial, uint16_t answerMs = 1000) const
    {
        CParamTaskIO task;
        auto tcp = std::make_unique<CChannelParamTCPIP>();
        tcp->ip = QStringLiteral("127.0.0.1");
        tcp->port = sim.TcpPort();
        tcp->del_open = 3000;
        tcp->del_answ = answerMs;
        tcp->del_bytes_max = 200;
        task.param = std::move(tcp);
        task.modbus_mode = 1;
        task.cnt_rep = 0;
        task.num_net = static_cast<uint8_t>(address);
        task.type_dev = static_cast<uint8_t>(model);
        task.ser_num = serial;
        task.id_dev = address;
        return task;
    }

    dkssim::CRegulatorSim sim;
    bool started = false;
};
