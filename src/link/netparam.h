#pragma once

#include "link/channelparam.h"

#include <QString>

#include <cstdint>
#include <memory>

// One device network as the network dialog edits it and an operation needs it: its name,
// repeats, framing and connection kind, with all three settings groups side by side.
struct _PARAM_NET_DEV
{
    QString name;
    uint8_t cnt_rep = 0;
    int modbus_mode = 1;   // nonzero RTU, 0 ASCII
    int type_connect = 0;  // EConnectType; 0 = no kind chosen yet
    CChannelParamCOM com;
    CChannelParamModem modem;
    CChannelParamTCPIP tcpip;
    int id_net_dev = 0;    // set only where results are keyed by network

    // A copy of the settings group of the chosen kind; null for an unknown kind.
    std::unique_ptr<CChannelParamBase> MakeChannelParam() const;
};

// Name, repeats, framing and kind equal, and the settings group of that kind equal.
bool operator==(const _PARAM_NET_DEV& a, const _PARAM_NET_DEV& b);
