/*
 * Builds the two ends of a real link for the tests: a scripted peer over TCP or a pseudo-terminal,
 * the matching channel parameters and the program's connection object. For the pseudo-terminal,
 * MakeParam also maps the test COM number to the peer's slave path, so it must run after MakePeer
 * and before the connection opens.
 */
#include "linkfixture.h"

#include "link/channeliocom.h"

#include <QSettings>

void MapComPort(unsigned number, const std::string& path)
{
    // Writes into the same settings scope the program reads its port list from; sync makes the
    // entry visible at once to other QSettings readers.
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(number), QString::fromStdString(path));
    settings.sync();
}

void UnmapComPort(unsigned number)
{
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    settings.remove(QStringLiteral("SerialPorts/COM%1").arg(number));
    settings.sync();
}

std::unique_ptr<dks_test::ScriptedPeer> MakePeer(ETransport transport)
{
    if (transport == ETransport::Tcp)
        return std::make_unique<dks_test::TcpScriptedPeer>();
    return std::make_unique<dks_test::PtyScriptedPeer>();
}

std::unique_ptr<CChannelParamBase> MakeParam(ETransport transport, dks_test::ScriptedPeer& peer,
                                             uint32_t delAnsw, uint16_t delBytesMax)
{
    if (transport == ETransport::Tcp) {
        auto param = std::make_unique<CChannelParamTCPIP>();
        param->ip = QStringLiteral("127.0.0.1");
        // The cast holds only for a peer made by MakePeer with the same transport.
        param->port = static_cast<dks_test::TcpScriptedPeer&>(peer).Port();
        param->del_open = 5000;
        param->del_answ = delAnsw;
        param->del_bytes_max = delBytesMax;
        return param;
    }
    // Without this mapping the COM number below would name no device.
    MapComPort(TEST_COM_PORT, static_cast<dks_test::PtyScriptedPeer&>(peer).SlavePath());
    auto param = std::make_unique<CChannelParamCOM>();
    param->num_com = TEST_COM_PORT;
    param->baud = 115200;
    param->del_answ = delAnsw;
    param->del_bytes_max = delBytesMax;
    return param;
}

std::unique_ptr<CChannelIOBase> MakeConnection(ETransport transport, COperationContext* ctx,
                                               std::atomic<int>* running)
{
    if (transport == ETransport::Tcp)
        return std::make_unique<CChannelIOTCPIP>(ctx, running);
    return std::make_unique<CChannelIOCOM>(ctx, running);
}
