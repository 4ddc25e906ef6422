#pragma once

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channeliotcpip.h"
#include "link/channelparam.h"
#include "link/mbframe.h"
#include "link/recordingcontext.h"
#include "support/regpeer.h"
#include "support/scriptedpeer.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace dks_test
{

// A recording context that also keeps the detail texts.
class CDetailRecordingContext : public RecordingContext
{
public:
    QStringList Details() const
    {
        std::lock_guard lock(m_detailLock);
        return m_details;
    }

protected:
    void OnDetailText(const QString& text) override
    {
        std::lock_guard lock(m_detailLock);
        m_details << text;
    }

private:
    mutable std::mutex m_detailLock;
    QStringList m_details;
};

// A regulator on a loopback TCP peer and the program's device protocol connected to it.
class CDeviceLink
{
public:
    explicit CDeviceLink(int type_dev, int mode = ModBus::MODE_RTU, uint16_t delBytesMax = 10)
    {
        m_task.type_dev = static_cast<uint8_t>(type_dev);
        m_task.num_net = 7;
        m_task.cnt_rep = 0;
        m_task.modbus_mode = mode;
        auto param = std::make_unique<CChannelParamTCPIP>();
        param->ip = QStringLiteral("127.0.0.1");
        param->port = peer.Port();
        param->del_open = 5000;
        param->del_answ = 2000;
        param->del_bytes_max = delBytesMax;
        m_task.param = std::move(param);
        m_conn = std::make_unique<CChannelIOTCPIP>(&ctx, &ctx.RunningFlag());
        if (m_conn->SetParam(*m_task.param) && m_conn->Open())
            io = std::make_unique<CDeviceIO_RZK>(&ctx, m_task, m_conn.get(), type_dev);
    }
    ~CDeviceLink()
    {
        io.reset();
        if (m_conn)
            m_conn->Close(false);
        // A cancelled exchange returns at once, maybe while the peer is still answering with
        // hooks that use this object: let it finish before its parts go.
        peer.SettledRequestCount(2000);
    }
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    bool IsOpen() const { return io != nullptr; }

    TcpScriptedPeer peer;
    RegPeer reg{peer};
    CDetailRecordingContext ctx;
    std::unique_ptr<CDeviceIO_RZK> io;

private:
    CParamTaskIO m_task;
    std::unique_ptr<CChannelIOTCPIP> m_conn;
};

// Register bytes of a big-endian 16-bit value.
inline Bytes Reg16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

}  // namespace dks_test
