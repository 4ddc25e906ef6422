/*
 * Carries frame bytes over a TCP socket held in m_socket. SetParam copies the TCPIP record and
 * marks the settings as set, Open connects within the record's timeout, and Write and Read move
 * whole frames, failing on any short transfer. PollRxCount and BlockForInput give the base class
 * the number of waiting bytes and a wait for input.
 */
#include "link/channeliotcpip.h"

#include "link/channelparam.h"

namespace
{

// Sending never waits longer than this for room in the socket's buffer.
constexpr int SEND_TIMEOUT_MS = 5000;

}  // namespace

CChannelIOTCPIP::CChannelIOTCPIP(COperationContext* ctx, std::atomic<int>* running)
    : CChannelIOBase(ctx, running)
{
}

CChannelIOTCPIP::~CChannelIOTCPIP()
{
    m_socket.CloseSocket();
}

int CChannelIOTCPIP::SetParam(const CChannelParamBase& param)
{
    const auto* tcp = dynamic_cast<const CChannelParamTCPIP*>(&param);
    if (param.type_connect != CONNECT_TCPIP || !tcp)
        return 0;
    ip = tcp->ip;
    port = tcp->port;
    del_open = tcp->del_open;
    del_answ = tcp->del_answ;
    del_bytes_max = tcp->del_bytes_max;
    m_paramSet = true;
    return 1;
}

int CChannelIOTCPIP::Open()
{
    if (!m_paramSet) {
        ReportError(QStringLiteral("Не установлены параметры обмена"));
        return 0;
    }
    if (!CanProceed())
        return 0;
    if (m_open)
        Close(false);

    ReportOperation(QStringLiteral("Соединение с: ") + ip);
    // A del_open of 0 means DEFAULT_DEL_OPEN, 25000 ms; the running flag and the cancel event can
    // end the connect sooner.
    const int deadline = del_open != 0 ? del_open : DEFAULT_DEL_OPEN;
    if (!m_socket.Connect(ip, port, deadline, m_running, CancelEvent(), FlagCheckStep(deadline))) {
        if (m_socket.CreateFailed())
            ReportError(QStringLiteral("Ошибка создания сокета."));
        else
            ReportError(QStringLiteral("Ошибка соединения:\n%1").arg(m_socket.LastErrorText()));
        // The socket is closed on failure, so the next Open starts from a fresh socket.
        m_socket.CloseSocket();
        return 0;
    }
    m_open = true;
    return 1;
}

int CChannelIOTCPIP::Close(bool report)
{
    // Shutdown is tried only on an open link and its failure is reported only when report is set;
    // the socket is closed and 1 returned whatever happens.
    if (m_open && !m_socket.ShutDown() && report)
        ReportError(QStringLiteral("Ошибка отключения сокета:\n%1").arg(m_socket.LastErrorText()));
    m_socket.CloseSocket();
    m_open = false;
    return 1;
}

int CChannelIOTCPIP::Write(const uint8_t* bytes, unsigned count)
{
    if (!CanProceed() || !m_open)
        return 0;
    unsigned sent = 0;
    const bool ok = m_socket.Send(bytes, count, sent, SEND_TIMEOUT_MS);
    // Observers see the bytes actually sent, even when the send failed part way.
    NotifyTraffic(true, bytes, sent);
    if (!ok) {
        ReportError(QStringLiteral("Ошибка записи в сокет:\n%1").arg(m_socket.LastErrorText()));
        return 0;
    }
    if (sent != count) {
        ReportError(ShortWriteText(sent, count));
        return 0;
    }
    return 1;
}

int CChannelIOTCPIP::Read(uint8_t* buffer, unsigned count)
{
    if (!CanProceed() || !m_open)
        return 0;
    // An empty read succeeds without touching the socket.
    if (count == 0)
        return 1;
    unsigned received = 0;
    const bool ok = m_socket.Receive(buffer, count, received,
                                     static_cast<int>(del_bytes_max) + 1, m_running);
    NotifyTraffic(false, buffer, received);
    if (!ok) {
        ReportError(QStringLiteral("Ошибка чтения из сокета:\n%1").arg(m_socket.LastErrorText()));
        return 0;
    }
    if (received != count) {
        ReportError(ShortReadText(received, count));
        return 0;
    }
    return 1;
}

bool CChannelIOTCPIP::PollRxCount(unsigned& count)
{
    // A closed link reports no bytes and raises no error.
    if (!m_open) {
        count = 0;
        return false;
    }
    if (m_socket.ReadableCount(count))
        return true;
    ReportError(QStringLiteral("Ошибка обмена сокета:\n%1").arg(m_socket.LastErrorText()));
    return false;
}

void CChannelIOTCPIP::BlockForInput(int ms, int wakeFd)
{
    m_socket.WaitReadable(ms, wakeFd);
}
