/*
 * Serves one bus over a loopback TCP listener and a pseudo-terminal, all from the single poll loop
 * in Run. Bytes read from a stream pass through the Hayes modem (pty only, when configured) and
 * then the slave framer. Each completed request goes to Answer, which asks the bus for a reply and
 * writes it, possibly delayed, split in two or paced to the line speed. The self-pipe m_wake lets
 * RequestStop interrupt both the poll in Run and every wait in WaitUntil. Open must succeed before
 * Run. The destructor closes every descriptor and removes the pty link if it still points at this
 * pty.
 */
#include "sim/simtransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace dkssim {

namespace {

// An RTU request of unknown length ends after this much silence; leftovers are dropped.
constexpr auto kSilence = std::chrono::milliseconds(30);
// While nobody has the pty open, look again this often.
constexpr auto kPtyRetry = std::chrono::milliseconds(20);

// Every descriptor the loop touches must be non-blocking: the wake pipe, the pty master and
// clients. One blocking read or write would stall the only thread serving both lines.
void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Any speed not listed maps to 0. LineBaud then reports an unknown speed, Send treats 0 as no
// pacing, and PtySettingsMatch treats it as a mismatch whenever lineBaud is set.
int SpeedToBaud(speed_t s)
{
    switch (s) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

}  // namespace

CSimTransport::CSimTransport(const SSimConfig& config, CSimBus& bus) : m_config(config), m_bus(bus) {}

CSimTransport::~CSimTransport()
{
    // Covers both pipe ends, the listener, the client and the pty master; descriptors still at -1
    // were never opened.
    for (int fd : {m_wake[0], m_wake[1], m_listen, m_client.fd, m_pty.fd})
        if (fd >= 0)
            close(fd);
    if (m_linked) {
        // Remove the link only while it still points at our pty.
        char target[PATH_MAX] = {};
        // readlink does not terminate the string, so only its n returned bytes are compared with
        // the pty path.
        const ssize_t n = readlink(m_config.ptyLink.c_str(), target, sizeof target - 1);
        if (n > 0 && m_ptyPath == std::string(target, static_cast<size_t>(n)))
            unlink(m_config.ptyLink.c_str());
    }
}

bool CSimTransport::Open(std::string& error)
{
    // The pipe comes first because Run and WaitUntil always poll its read end. Both ends are
    // non-blocking, so RequestStop's write never blocks and Run can drain the pipe to empty.
    if (pipe(m_wake) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    SetNonBlocking(m_wake[0]);
    SetNonBlocking(m_wake[1]);
    if (m_config.tcp && !OpenTcp(error))
        return false;
    if (m_config.pty && !OpenPty(error))
        return false;
    return true;
}

bool CSimTransport::OpenTcp(std::string& error)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the system choose; getsockname below reads the port actually bound into m_port.
    addr.sin_port = htons(static_cast<uint16_t>(m_config.tcpPort));
    if (inet_pton(AF_INET, m_config.tcpHost.c_str(), &addr.sin_addr) != 1) {
        error = "'" + m_config.tcpHost + "' is not an IPv4 address";
        return false;
    }
    // A test device belongs on this machine only.
    if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
        error = "only loopback addresses (127.x.x.x) are served, not " + m_config.tcpHost;
        return false;
    }
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // SO_REUSEADDR lets a restarted simulator bind the same port again while earlier connections
    // are still winding down.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 8) != 0) {
        error = "cannot listen on " + m_config.tcpHost + ":" + std::to_string(m_config.tcpPort) + ": " +
                std::strerror(errno);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return true;
}

bool CSimTransport::OpenPty(std::string& error)
{
    int master = -1, slave = -1;
    char name[PATH_MAX] = {};
    termios raw{};
    cfmakeraw(&raw);
    // Raw 9600 is only the starting setting; the program may change speed and parity on its side,
    // which LineBaud and LineParity read back.
    cfsetspeed(&raw, B9600);
    raw.c_cflag |= CLOCAL | CREAD;
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Keep only the master: a closed slave tells us when the program lets go of the line.
    close(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(master);
    m_pty.fd = master;
    m_pty.isPty = true;
    // Starts closed because nobody has opened the slave yet; Run probes the master only at
    // m_ptyRetry.
    m_pty.closed = true;
    m_ptyPath = name;
    ResetStream(m_pty);
    if (!m_config.ptyLink.empty()) {
        struct stat st{};
        // lstat examines the link itself, not what it points to, so an existing regular file or
        // directory at that path is never removed.
        if (lstat(m_config.ptyLink.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = "refusing to replace " + m_config.ptyLink + ": it is not a symbolic link";
                return false;
            }
            unlink(m_config.ptyLink.c_str());
        }
        if (symlink(name, m_config.ptyLink.c_str()) != 0) {
            error = "cannot link " + m_config.ptyLink + ": " + std::strerror(errno);
            return false;
        }
        m_linked = true;
    }
    return true;
}

// A fresh framer drops any partial request. The pty keeps one modem across reconnections and is
// only told that the line closed. The TCP client never gets a modem.
void CSimTransport::ResetStream(SStream& s)
{
    s.framer = std::make_unique<CSlaveFramer>(m_bus.Ascii());
    if (s.isPty && m_config.modem) {
        if (!s.modem)
            s.modem = std::make_unique<CHayesModem>(m_config.modemConfig);
        else
            s.modem->LineClosed();
    }
}

void CSimTransport::RequestStop()
{
    m_stop = true;
    const char c = 1;
    // If the pipe is already full, a wake byte is already pending, so the write result can be
    // ignored.
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &c, 1);
}

bool CSimTransport::WaitUntil(Clock::time_point until)
{
    // Recomputes the remaining time on each pass; for example, 1.5 ms left becomes the timespec
    // {0, 1500000}. Only RequestStop writes to the pipe and sets m_stop first, so an early wake
    // ends the loop.
    while (!m_stop) {
        const auto now = Clock::now();
        if (now >= until)
            return true;
        // To the microsecond: a paced line sends a byte every 87 µs at 115200 bit/s, and
        // whole-millisecond waits would make it slower than its speed.
        pollfd p{m_wake[0], POLLIN, 0};
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        const timespec left{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        ppoll(&p, 1, &left, nullptr);
    }
    return false;
}

int CSimTransport::NextTimeoutMs(Clock::time_point now) const
{
    // The poll timeout is capped at 500 ms. It is shortened to the earliest of a pending frame's
    // silence end, a modem deadline, or the pty retry time.
    Clock::time_point next = now + std::chrono::milliseconds(500);
    for (const SStream* s : {&m_client, &m_pty}) {
        if (s->fd < 0)
            continue;
        if (s->framer && s->framer->HasPending())
            next = std::min(next, s->lastRx + kSilence);
        if (s->modem)
            if (const auto d = s->modem->NextDeadline())
                next = std::min(next, *d);
    }
    if (m_pty.fd >= 0 && m_pty.closed)
        next = std::min(next, m_ptyRetry);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // duration_cast truncates, so 17.6 ms becomes 17; the +1 makes it 18, so poll never wakes just
    // before the deadline. A deadline already past clamps to 0.
    return static_cast<int>(std::clamp<long long>(ms + 1, 0, 500));
}

void CSimTransport::Run()
{
    // A paced line times every character: its timers fire when due, not up to 50 µs later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    while (!m_stop) {
        const auto now = Clock::now();
        pollfd fds[4];
        int n = 0;
        fds[n++] = {m_wake[0], POLLIN, 0};
        // The listener is polled only while no client is connected: one client at a time.
        const int listenAt = (m_listen >= 0 && m_client.fd < 0) ? n : -1;
        if (listenAt >= 0)
            fds[n++] = {m_listen, POLLIN, 0};
        const int clientAt = m_client.fd >= 0 ? n : -1;
        if (clientAt >= 0)
            fds[n++] = {m_client.fd, POLLIN, 0};
        // A closed pty is polled only once m_ptyRetry has passed; otherwise its hangup would wake
        // the loop continuously.
        const int ptyAt = (m_pty.fd >= 0 && (!m_pty.closed || now >= m_ptyRetry)) ? n : -1;
        if (ptyAt >= 0)
            fds[n++] = {m_pty.fd, POLLIN, 0};
        // With a closed pty in the set, poll only probes (timeout 0). No hangup means somebody has
        // opened the line.
        const int timeout = ptyAt >= 0 && m_pty.closed ? 0 : NextTimeoutMs(now);
        if (poll(fds, static_cast<nfds_t>(n), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char buf[16];
            // Drains every wake byte so the next poll does not return at once.
            while (read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (m_stop)
            break;
        if (listenAt >= 0 && (fds[listenAt].revents & POLLIN))
            Accept();
        if (clientAt >= 0 && fds[clientAt].revents)
            ReadStream(m_client);
        if (ptyAt >= 0) {
            const short ev = fds[ptyAt].revents;
            if (ev & POLLIN)
                ReadStream(m_pty);
            else if (ev & (POLLHUP | POLLERR)) {
                if (!m_pty.closed)
                    m_bus.Log("line closed by the other side");
                // Resetting only on the first hangup runs the modem's LineClosed once per close,
                // not on every retry.
                if (!m_pty.closed)
                    ResetStream(m_pty);
                m_pty.closed = true;
                m_ptyRetry = Clock::now() + kPtyRetry;
            } else if (m_pty.closed) {
                m_pty.closed = false;  // somebody opened the line
            }
        }
        // Ticks run with a fresh time after the I/O, so silence timeouts and modem deadlines fire
        // even when no bytes arrived.
        const auto after = Clock::now();
        Tick(m_client, after);
        Tick(m_pty, after);
    }
}

void CSimTransport::Accept()
{
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    const int one = 1;
    // With Nagle off, each reply frame leaves at once instead of being held back to merge with
    // later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_client.fd = fd;
    m_client.isPty = false;
    ResetStream(m_client);
    ++m_connections;
    m_bus.Log("client connected");
}

void CSimTransport::CloseClient()
{
    if (m_client.fd < 0)
        return;
    close(m_client.fd);
    m_client.fd = -1;
    m_bus.Log("client disconnected");
}

// A read of 0 or a real error means the peer is gone. For the pty this marks the line closed and
// schedules a retry; for TCP it closes the client.
void CSimTransport::ReadStream(SStream& s)
{
    uint8_t buf[512];
    const ssize_t n = read(s.fd, buf, sizeof buf);
    if (n > 0) {
        s.closed = false;
        Feed(s, buf, static_cast<size_t>(n));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (s.isPty) {  // EIO: nobody holds the slave side
        if (!s.closed)
            ResetStream(s);
        s.closed = true;
        m_ptyRetry = Clock::now() + kPtyRetry;
        return;
    }
    CloseClient();
}

void CSimTransport::Feed(SStream& s, const uint8_t* data, size_t size)
{
    const auto now = Clock::now();
    // Stamped before processing, so Tick's silence timer measures from the last byte received.
    s.lastRx = now;
    if (s.modem) {
        Bytes reply, pass;
        // The modem consumes its own command traffic and answers it itself; only bytes it passes
        // through reach the framer.
        s.modem->Receive(data, size, now, reply, pass);
        const std::string event = s.modem->TakeEvent();
        if (!event.empty())
            m_bus.Log(event);
        if (!reply.empty())
            Send(s, reply, true);
        if (pass.empty())
            return;
        s.framer->Feed(pass.data(), pass.size());
    } else {
        s.framer->Feed(data, size);
    }
    SRequest request;
    // One read may hold several requests, answered in order. The fd and framer are rechecked
    // because Answer may close the client.
    while (s.fd >= 0 && s.framer && s.framer->Next(request))
        Answer(s, request);
}

void CSimTransport::Tick(SStream& s, Clock::time_point now)
{
    if (s.fd < 0 || !s.framer)
        return;
    if (s.modem) {
        Bytes reply, pass;
        s.modem->Tick(now, reply, pass);
        const std::string event = s.modem->TakeEvent();
        if (!event.empty())
            m_bus.Log(event);
        if (!reply.empty())
            Send(s, reply, true);
        if (!pass.empty())
            s.framer->Feed(pass.data(), pass.size());
    }
    // Once kSilence has passed since the last byte, the framer decides what its buffered bytes
    // amount to.
    if (s.framer->HasPending() && now - s.lastRx >= kSilence) {
        SRequest request;
        if (s.framer->OnSilence(request))
            Answer(s, request);
    }
}

void CSimTransport::Answer(SStream& s, const SRequest& request)
{
    // On a mismatch the bus never sees the request, just as a device on a real line would receive
    // only noise.
    if (s.isPty && !PtySettingsMatch()) {
        m_bus.Log("request at other line settings than the device's, silent");
        return;
    }
    const SBusReply reply = m_bus.Process(request);
    // A dropped connection has a different effect per line. Behind the modem it sends the modem's
    // carrier-loss bytes and resets the framer. A TCP client is closed. A bare pty only goes
    // quiet.
    if (reply.drop) {
        m_bus.Log("dropping the connection");
        if (s.modem) {
            Bytes noCarrier;
            s.modem->DropCarrier(noCarrier);
            Send(s, noCarrier, true);
            s.framer = std::make_unique<CSlaveFramer>(m_bus.Ascii());
        } else if (!s.isPty) {
            CloseClient();
        }
        return;
    }
    if (reply.silent)
        return;
    // Both delays add up: answerDelayMs 20 plus reply.delayMs 5 waits 25 ms before the first byte.
    // A stop during the wait discards the answer.
    const int delay = m_config.answerDelayMs + reply.delayMs;
    if (delay > 0 && !WaitUntil(Clock::now() + std::chrono::milliseconds(delay)))
        return;
    // A pauseAt of 0, or one past the frame's end, sends the frame whole. Otherwise, with an
    // 8-byte frame and pauseAt 3, bytes 0 to 2 go out, then a pause of pauseMs, then bytes 3 to 7.
    if (reply.pauseAt == 0 || reply.pauseAt >= reply.frame.size()) {
        Send(s, reply.frame, true);
        return;
    }
    const auto split = reply.frame.begin() + static_cast<long>(reply.pauseAt);
    if (!Send(s, Bytes(reply.frame.begin(), split), true) ||
        !WaitUntil(Clock::now() + std::chrono::milliseconds(reply.pauseMs)))
        return;
    Send(s, Bytes(split, reply.frame.end()), true);
}

int CSimTransport::LineBaud() const
{
    // The line speed is whatever the program set on its side of the pty.
    const int fd = open(m_ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios t{};
    const int baud = tcgetattr(fd, &t) == 0 ? SpeedToBaud(cfgetospeed(&t)) : 0;
    close(fd);
    return baud;
}

int CSimTransport::LineParity() const
{
    // A value from SetProgramParity of 0 or more overrides the pty settings.
    if (m_programParity >= 0)
        return m_programParity;
    const int fd = open(m_ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios t{};
    int parity = 0;
    if (tcgetattr(fd, &t) == 0 && (t.c_cflag & PARENB))
        parity = (t.c_cflag & PARODD) ? 1 : 2;
    close(fd);
    return parity;
}

bool CSimTransport::PtySettingsMatch() const
{
    // With lineBaud 9600 and the program at 19200, the request is refused. A speed of 0 or less in
    // the config accepts any speed.
    if (m_config.lineBaud > 0 && LineBaud() != m_config.lineBaud)
        return false;
    return m_config.lineParity < 0 || LineParity() == m_config.lineParity;
}

bool CSimTransport::Send(SStream& s, const Bytes& bytes, bool paced)
{
    if (s.fd < 0 || bytes.empty())
        return false;
    int baud = 0;
    // Only the pty is paced by speed. A baud of -1 in the config follows LineBaud; TCP gets only
    // the inter-byte gap.
    if (paced && s.isPty)
        baud = m_config.baud < 0 ? LineBaud() : m_config.baud;
    // Ten bits per character (start, eight data, stop) on a paced line.
    const auto perByte = std::chrono::nanoseconds(baud > 0 ? 10000000000LL / baud : 0) +
                         std::chrono::milliseconds(paced ? m_config.interByteGapMs : 0);
    if (perByte.count() == 0)
        return WriteAll(s.fd, bytes.data(), bytes.size());
    const auto start = Clock::now();
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto now = Clock::now();
        // A character is there once its last bit is: everything complete by now goes out.
        size_t due = static_cast<size_t>((now - start) / perByte);
        due = std::min(due, bytes.size());
        if (due > sent) {
            if (!WriteAll(s.fd, bytes.data() + sent, due - sent))
                return false;
            sent = due;
            continue;
        }
        // Sleeps until the next character's last bit is due; a stop aborts the send.
        if (!WaitUntil(start + perByte * static_cast<long>(sent + 1)))
            return false;
    }
    return true;
}

bool CSimTransport::WriteAll(int fd, const uint8_t* data, size_t size)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed TCP peer return an error instead of raising SIGPIPE. On the
        // pty, send fails with ENOTSOCK, and plain write is used instead.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        const ssize_t w = (n < 0 && errno == ENOTSOCK) ? write(fd, data, size) : n;
        if (w > 0) {
            data += w;
            size -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (Clock::now() > deadline || m_stop)
            return false;
        // While the buffer is full, waits in 10 ms polls. It gives up after 5 s or on a stop.
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 10);
    }
    return true;
}

}  // namespace dkssim
