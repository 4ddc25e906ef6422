#pragma once

#include "link/channelio.h"
#include "link/socketex.h"

#include <QString>

// TCP/IP connection: the same Modbus frame bytes in the byte stream, no MBAP header.
class CChannelIOTCPIP : public CChannelIOBase
{
public:
    // Connect timeout used when del_open is 0.
    static constexpr uint16_t DEFAULT_DEL_OPEN = 25000;

    CChannelIOTCPIP(COperationContext* ctx, std::atomic<int>* running);
    ~CChannelIOTCPIP() override;

    int SetParam(const CChannelParamBase& param) override;

    int Open() override;
    int Close(bool report) override;
    int Write(const uint8_t* bytes, unsigned count) override;
    int Read(uint8_t* buffer, unsigned count) override;

    // The text of the socket's last error ("# 10061 - \"...\""), empty when there is none.
    QString SocketErrorText() const { return m_socket.LastErrorText(); }
    int GetLastSocketError() const { return m_socket.GetLastError(); }
    bool LineClosed() const override { return m_socket.PeerClosed(); }

protected:
    bool PollRxCount(unsigned& count) override;
    void BlockForInput(int ms, int wakeFd) override;

private:
    QString ip;
    uint16_t port = 0;
    uint16_t del_open = 0;
    CSocketEx m_socket;
};
