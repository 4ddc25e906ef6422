#include "linkfixture.h"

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
        param->port = static_cast<dks_test::TcpScriptedPeer&>(peer).Port();
        param->del_open = 5000;
        param->del_answ = delAnsw;
        param->del_bytes_max = delBytesMax;
        return param;
    }
    (void)peer;
    return nullptr;
}

std::unique_ptr<CChannelIOBase> MakeConnection(ETransport transport, COperationContext* ctx,
                                               std::atomic<int>* running)
{
    (void)transport;
    return std::make_unique<CChannelIOTCPIP>(ctx, running);
}
