#include "link/socketex.h"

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
#include <thread>
#include <unistd.h>

namespace
{

// Connecting is polled in steps this long so that a cleared running flag breaks it off
// within a few milliseconds.
constexpr int CONNECT_STEP_MS = 5;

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
    case EHOSTUNREACH: return SOCKERR_HOST_UNREACH;
    default: return systemError;
    }
}

QString SocketErrorText(int error, const QString& platformText)
{
    if (error == 0)
        return {};
    QString meaning;
    switch (error) {
    case SOCKERR_INTERRUPTED:
    case SOCKERR_TIMED_OUT:
        meaning = QStringLiteral("Установленное время соединения истекло.");
        break;
    case SOCKERR_INVALID_ARG:
        meaning = QStringLiteral("Недействительный аргумент. Возможно был указан недопустимый "
                                 "IP адрес или имя сервера.");
        break;
    case SOCKERR_ABORTED:
        meaning = QStringLiteral("Преждевременный разрыв соединения.");
        break;
    case SOCKERR_REFUSED:
        meaning = QStringLiteral("Соединение не удалось установить, поскольку целевое "
                                 "устройство отказалось от него.");
        break;
    default:
        meaning = platformText;
        break;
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
                        const std::atomic<int>* running)
{
    CloseSocket();
    SetError(0);
    m_createFailed = false;
    const qint64 deadline = NowMs() + deadlineMs;
    const QByteArray name = host.trimmed().toLatin1();
    if (name.isEmpty()) {
        SetError(SOCKERR_INVALID_ARG);
        return false;
    }

    // A dotted address needs no resolver; a host name that does not resolve is an invalid
    // argument, as an unknown address is.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &list) != 0 || !list) {
        SetError(SOCKERR_INVALID_ARG);
        return false;
    }
    bool connected = false;
    for (addrinfo* ai = list; ai && !connected; ai = ai->ai_next) {
        connected = ConnectAddress(ai->ai_addr, ai->ai_addrlen, ai->ai_family, deadline, running);
        if (m_lastError == SOCKERR_INTERRUPTED)
            break;
    }
    ::freeaddrinfo(list);
    return connected;
}

bool CSocketEx::ConnectAddress(const void* address, unsigned addressLength, int family,
                               qint64 deadline, const std::atomic<int>* running)
{
    CloseSocket();
    m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (m_fd < 0) {
        m_createFailed = true;
        TakeErrno(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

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
        const int events = PollFor(m_fd, POLLOUT,
                                   static_cast<int>(std::min<qint64>(left, CONNECT_STEP_MS)));
        if (events < 0) {
            TakeErrno(errno);
            CloseSocket();
            return false;
        }
        if (events == 0)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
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
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
        TakeErrno(errno);
        return false;
    }
    count = waiting > 0 ? static_cast<unsigned>(waiting) : 0;
    return true;
}

void CSocketEx::WaitReadable(int ms)
{
    if (m_fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const int events = PollFor(m_fd, POLLIN, ms);
    // A socket the peer has closed or reset is readable at once with nothing to read; it
    // stays silent for the caller's timeouts instead of spinning.
    if (events > 0) {
        int waiting = 0;
        if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool CSocketEx::Send(const uint8_t* bytes, unsigned count, unsigned& sent, int timeoutMs)
{
    sent = 0;
    if (m_fd < 0) {
        SetError(SOCKERR_NOT_CONNECTED);
        return false;
    }
    const qint64 deadline = NowMs() + timeoutMs;
    while (sent < count) {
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
    const qint64 deadline = NowMs() + timeoutMs;
    while (received < count) {
        const ssize_t n = ::recv(m_fd, buffer + received, count - received, 0);
        if (n > 0) {
            received += static_cast<unsigned>(n);
            continue;
        }
        if (n == 0)
            return true;  // the peer closed; the caller reports the short count
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            TakeErrno(errno);
            return false;
        }
        const qint64 left = deadline - NowMs();
        if (left <= 0 || (running && running->load() == 0))
            return true;
        PollFor(m_fd, POLLIN, static_cast<int>(std::min<qint64>(left, 1)));
    }
    return true;
}

bool CSocketEx::ShutDown()
{
    if (m_fd < 0)
        return true;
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
}
