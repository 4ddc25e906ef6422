/*
 * Picks and compares the settings group that matches a network's connection kind; both functions
 * ignore the other two groups.
 */
#include "link/netparam.h"

std::unique_ptr<CChannelParamBase> _PARAM_NET_DEV::MakeChannelParam() const
{
    switch (type_connect) {
    case CONNECT_COM: return com.Clone();
    case CONNECT_MODEM: return modem.Clone();
    case CONNECT_TCPIP: return tcpip.Clone();
    default: return nullptr;
    }
}

bool operator==(const _PARAM_NET_DEV& a, const _PARAM_NET_DEV& b)
{
    if (a.name != b.name || a.cnt_rep != b.cnt_rep || a.modbus_mode != b.modbus_mode
        || a.type_connect != b.type_connect)
        return false;
    switch (a.type_connect) {
    case CONNECT_COM: return a.com == b.com;
    case CONNECT_MODEM: return a.modem == b.modem;
    case CONNECT_TCPIP: return a.tcpip == b.tcpip;
    // Unknown kinds compare equal once the common fields match, as no group is consulted.
    default: return true;
    }
}
