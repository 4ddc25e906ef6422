/*
 * Maps a network to its line key. TCP/IP addresses are trimmed and lowercased, so spellings that
 * differ only in case or blanks share a line.
 */
#include "operations/networkline.h"

#include "link/serialportmap.h"

QString NetworkLineKey(const _PARAM_NET_DEV& net)
{
    switch (net.type_connect) {
    case CONNECT_COM:
        return CSerialPortMap::PortName(net.com.num_com);
    case CONNECT_MODEM:
        return CSerialPortMap::PortName(net.modem.num_com);
    case CONNECT_TCPIP:
        return net.tcpip.ip.trimmed().toLower() + u':' + QString::number(net.tcpip.port);
    default:
        return {};
    }
}
