/*
 * Wraps a nonblocking TCP socket used by one worker and maps system errors onto the Windows
 * Sockets numbers of the header. Connect resolves the host and tries each address in turn through
 * ConnectAddress, all against one deadline, the running flag and an optional wake event.
 * FillBuffer pulls input from the system into m_rx, which is read from position m_rxAt;
 * ReadableCount, WaitReadable and Receive consume that buffer before asking the system again.
 * m_rxError notes that the peer closed or the line broke, and later calls report it once the
 * buffered bytes are gone. CloseSocket resets all of this state.
 */
#include "link/socketex.h"

#include "link/hostresolver.h"
#include "link/wakeevent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Bytes taken from the system in one go.
constexpr size_t RECEIVE_CHUNK = 4096;

// Milliseconds of a steady clock, so deadlines are not shifted by changes of the wall clock.
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int PollFor(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    // Returns -1 on a poll failure, 0 on timeout, and otherwise the events seen; an interrupted
    // poll starts again with the full timeout.
    return rc < 0 ? -1 : (rc == 0 ? 0 : p.revents);
}

}  // namespace

int MapSocketError(int systemError)
{
    switch (systemError) {
    case 0: return SOCKERR_NONE;
    case EINTR: return SOCKERR_INTERRUPTED;
    case EACCES:
    case EPERM: return SOCKERR_ACCESS;
    case EINVAL:
    case EAFNOSUPPORT: return SOCKERR_INVALID_ARG;
    case EMSGSIZE: return SOCKERR_MSG_SIZE;
    case EADDRINUSE: return SOCKERR_ADDR_IN_USE;
    case EADDRNOTAVAIL: return SOCKERR_ADDR_NOT_AVAIL;
    case ENETUNREACH:
    case ENETDOWN: return SOCKERR_NET_UNREACH;
    case ECONNABORTED:
    case ECONNRESET:
    case EPIPE: return SOCKERR_ABORTED;
    case ENOBUFS:
    case ENOMEM: return SOCKERR_NO_BUFFERS;
    case ENOTCONN: return SOCKERR_NOT_CONNECTED;
    case ETIMEDOUT: return SOCKERR_TIMED_OUT;
    case ECONNREFUSED: return SOCKERR_REFUSED;
    case EHOSTDOWN: return SOCKERR_HOST_DOWN;
    case EHOSTUNREACH: return SOCKERR_HOST_UNREACH;
    // Numbers with no case here are returned as they are, so their text comes from the platform's
    // words.
    default: return systemError;
    }
}

QString SocketErrorText(int error, const QString& platformText)
{
    if (error == 0)
        return {};
    static const struct
    {
        int error;
        const char* meaning;
    } meanings[] = {
        {SOCKERR_INTERRUPTED, "Установленное время соединения истекло."},
        {SOCKERR_TIMED_OUT, "Установленное время соединения истекло."},
        {SOCKERR_INVALID_ARG,
         "Недействительный аргумент. Возможно был указан недопустимый IP адрес или имя сервера."},
        {SOCKERR_ABORTED, "Преждевременный разрыв соединения."},
        {SOCKERR_REFUSED,
         "Соединение не удалось установить, поскольку целевое устройство отказалось от него."},
        // Our own words for the other common failures.
        {SOCKERR_ACCESS, "Отказано в доступе к сети."},
        {SOCKERR_ADDR_IN_USE, "Адрес уже используется другой программой."},
        {SOCKERR_ADDR_NOT_AVAIL, "Требуемый адрес недоступен на этом компьютере."},
        {SOCKERR_NET_UNREACH, "Сеть недоступна. Проверьте подключение к сети."},
        {SOCKERR_NO_BUFFERS, "Недостаточно памяти для обмена по сети."},
        {SOCKERR_NOT_CONNECTED, "Соединение не установлено."},
        {SOCKERR_HOST_DOWN, "Узел сети не отвечает."},
        {SOCKERR_HOST_UNREACH, "Узел сети недоступен."},
        {SOCKERR_NAME_SERVER_SILENT,
         "Сервер имён не ответил. Проверьте подключение к сети или укажите IP адрес."},
        {SOCKERR_NAME_SERVER_FAILED,
         "Сервер имён не смог найти адрес. Проверьте имя сервера или укажите IP адрес."},
    };
    // A meaning from the table wins over platformText. E.g. 10061 gives "# 10061 - "<refused
    // text>"". An unlisted number such as 5 with platform text "I/O error" gives "# 5 - "I/O
    // error"", and with no text just "# 5".
    QString meaning = platformText;
    for (const auto& m : meanings) {
        if (m.error == error) {
            meaning = QString::fromUtf8(m.meaning);
            break;
        }
    }
    QString text = QStringLiteral("# %1").arg(error);
    if (!meaning.isEmpty())
        text += QStringLiteral(" - \"%1\"").arg(meaning);
    return text;
}

CSocketEx::CSocketEx() = default;

CSocketEx::~CSocketEx()
{
    CloseSocket();
}

void CSocketEx::SetError(int error, const QString& text)
{
    m_lastError = error;
    m_lastErrorString = text;
}

void CSocketEx::TakeErrno(int systemError)
{
    SetError(MapSocketError(systemError), QString::fromLocal8Bit(std::strerror(systemError)));
}

bool CSocketEx::Connect(const QString& host, uint16_t port, int deadlineMs,
                        const std::atomic<int>* running, const CWakeEvent* wake, int stepMs)
{
    // Connect starts from a closed socket and cleared errors, so any failure reported afterwards
    // belongs to this attempt.
    CloseSocket();
    SetError(0);
    m_createFailed = false;
    // One absolute deadline covers the lookup and every address tried.
    const qint64 deadline = NowMs() + deadlineMs;
    const QByteArray name = host.trimmed().toLatin1();
    if (name.isEmpty()) {
        SetError(SOCKERR_INVALID_ARG);
        return false;
    }

    // The lookup counts against the same deadline; a name that does not resolve is an
    // invalid argument, as an unknown address is.
    std::vector<SResolvedAddress> addresses;
    int error = 0;
    if (CHostResolver::Resolve(name, port, deadline, running, wake, stepMs, addresses, error)
        != CHostResolver::EResult::Resolved) {
        SetError(error);
        return false;
    }
    for (const SResolvedAddress& a : addresses) {
        if (ConnectAddress(&a.address, a.length, a.family, deadline, running, wake, stepMs))
            return true;
        // A cancel or a passed deadline ends all tries, and so does a failed socket creation. Any
        // other failure moves on to the next resolved address, and the error of the last one tried
        // stays set.
        if (m_lastError == SOCKERR_INTERRUPTED || m_createFailed)
            break;
    }
    return false;
}

bool CSocketEx::ConnectAddress(const void* address, unsigned addressLength, int family,
                               qint64 deadline, const std::atomic<int>* running,
                               const CWakeEvent* wake, int stepMs)
{
    CloseSocket();
    // Nonblocking, so connect returns at once with EINPROGRESS and the wait below can check the
    // deadline and the running flag.
    m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (m_fd < 0) {
        m_createFailed = true;
        TakeErrno(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // An immediate success is possible, e.g. on a local address.
    if (::connect(m_fd, static_cast<const sockaddr*>(address), addressLength) == 0)
        return true;
    if (errno != EINPROGRESS) {
        TakeErrno(errno);
        CloseSocket();
        return false;
    }
    for (;;) {
        const bool cancelled = running && running->load() == 0;
        const qint64 left = deadline - NowMs();
        if (cancelled || left <= 0) {
            CloseSocket();
            SetError(SOCKERR_INTERRUPTED);
            return false;
        }
        // A null wake gives fd -1, which poll ignores, so only the socket is watched.
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {wake ? wake->Fd() : -1, POLLIN, 0}};
        int rc = 0;
        do {
            // Each wait lasts at most stepMs, so a cleared running flag is seen within one step
            // even without a wake event.
            rc = ::poll(fds, 2, static_cast<int>(std::min<qint64>(left, stepMs)));
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            TakeErrno(errno);
            CloseSocket();
            return false;
        }
        if (wake && fds[1].revents)
            wake->Drain();  // the flag above tells a Cancel from a refused one
        // A wake by the event alone, or a timeout, goes back to the top, where the flag and the
        // deadline decide.
        if (fds[0].revents == 0)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability alone does not mean success: SO_ERROR holds the outcome of the connect, e.g.
        // ECONNREFUSED becomes SOCKERR_REFUSED.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0)
            return true;
        TakeErrno(error);
        CloseSocket();
        return false;
    }
}

bool CSocketEx::IsConnected() const
{
    return m_fd >= 0;
}

bool CSocketEx::ReadableCount(unsigned& count)
{
    count = 0;
    if (m_fd < 0) {
        SetError(SOCKERR_NOT_CONNECTED);
        return false;
    }
    // Bytes already taken in answer at once; the system is asked only when none are left
    // (an answer is collected byte by byte, and this keeps that to one call per arrival).
    if (m_rxAt < m_rx.size()) {
        count = static_cast<unsigned>(m_rx.size() - m_rxAt);
        return true;
    }
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
        TakeErrno(errno);
        return false;
    }
    count = waiting > 0 ? static_cast<unsigned>(waiting) : 0;
    // A closed or broken connection is reported as a failure only when nothing is buffered and
    // nothing waits in the system; pending bytes are returned first.
    if (count == 0 && m_rxError != 0) {
        SetError(m_rxError);
        return false;
    }
    return true;
}

void CSocketEx::FillBuffer()
{
    // The buffer is reset only once all of it has been read; unread bytes stay, and new ones are
    // appended after them.
    if (m_rxAt == m_rx.size()) {
        m_rx.clear();
        m_rxAt = 0;
    }
    for (;;) {
        const size_t at = m_rx.size();
        m_rx.resize(at + RECEIVE_CHUNK);
        const ssize_t n = ::recv(m_fd, m_rx.data() + at, RECEIVE_CHUNK, 0);
        // The vector grows by a chunk for recv and is cut back to the bytes actually received, so
        // its size always equals the bytes held.
        m_rx.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        // Reading goes on until the system has nothing left (EAGAIN), so one wake takes in
        // everything that has arrived.
        if (n > 0)
            continue;
        if (n == 0)
            m_rxError = SOCKERR_ABORTED;  // the peer closed the connection
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            m_rxError = MapSocketError(errno);
        return;
    }
}

void CSocketEx::WaitReadable(int ms, int wakeFd)
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (m_fd < 0 || m_rxError != 0)
        fds[0].fd = -1;  // nothing more can come: wait for the time or the wake event only
    if (m_rxAt < m_rx.size() && fds[0].fd >= 0)
        ms = std::min(ms, 0);  // bytes are waiting already
    int rc = 0;
    do {
        rc = ::poll(fds, 2, ms);
    } while (rc < 0 && errno == EINTR);
    // Only a readable socket leads to FillBuffer; a wake or a timeout returns with the buffer
    // unchanged.
    if (rc > 0 && fds[0].fd >= 0 && fds[0].revents != 0)
        FillBuffer();
}

bool CSocketEx::Send(const uint8_t* bytes, unsigned count, unsigned& sent, int timeoutMs)
{
    sent = 0;
    if (m_fd < 0) {
        SetError(SOCKERR_NOT_CONNECTED);
        return false;
    }
    // A connection already known to be closed fails before anything is written.
    if (m_rxError != 0) {
        SetError(m_rxError);
        return false;
    }
    const qint64 deadline = NowMs() + timeoutMs;
    while (sent < count) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, mapped to SOCKERR_ABORTED,
        // instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            TakeErrno(errno);
            return false;
        }
        const qint64 left = deadline - NowMs();
        if (left <= 0)
            return true;  // short count; the caller reports it
        // Waits until the socket can take more or the deadline passes, then tries again.
        PollFor(m_fd, POLLOUT, static_cast<int>(left));
    }
    return true;
}

bool CSocketEx::Receive(uint8_t* buffer, unsigned count, unsigned& received, int timeoutMs,
                        const std::atomic<int>* running)
{
    received = 0;
    if (m_fd < 0) {
        SetError(SOCKERR_NOT_CONNECTED);
        return false;
    }
    // Buffered bytes go first; e.g. with 3 buffered and count 5, it copies 3 and reads the
    // remaining 2 from the system.
    const size_t buffered = std::min<size_t>(count, m_rx.size() - m_rxAt);
    if (buffered > 0) {
        std::memcpy(buffer, m_rx.data() + m_rxAt, buffered);
        m_rxAt += buffered;
        received = static_cast<unsigned>(buffered);
    }
    if (received < count && m_rxError != 0)
        return true;  // nothing more will come; the caller reports the short count
    const qint64 deadline = NowMs() + timeoutMs;
    while (received < count) {
        const ssize_t n = ::recv(m_fd, buffer + received, count - received, 0);
        if (n > 0) {
            received += static_cast<unsigned>(n);
            continue;
        }
        if (n == 0) {
            m_rxError = SOCKERR_ABORTED;
            return true;  // the peer closed; the caller reports the short count
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            TakeErrno(errno);
            return false;
        }
        const qint64 left = deadline - NowMs();
        if (left <= 0 || (running && running->load() == 0))
            return true;
        // Waits of at most 1 ms let the running flag be checked about every millisecond.
        PollFor(m_fd, POLLIN, static_cast<int>(std::min<qint64>(left, 1)));
    }
    return true;
}

bool CSocketEx::ShutDown()
{
    if (m_fd < 0)
        return true;
    // ENOTCONN is not treated as a failure, since the connection is not connected at that point.
    if (::shutdown(m_fd, SHUT_RDWR) != 0 && errno != ENOTCONN) {
        TakeErrno(errno);
        return false;
    }
    return true;
}

void CSocketEx::CloseSocket()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Clearing the buffer and m_rxError makes PeerClosed false again and keeps stale bytes from
    // reaching the next connection.
    m_rx.clear();
    m_rxAt = 0;
    m_rxError = 0;
}
