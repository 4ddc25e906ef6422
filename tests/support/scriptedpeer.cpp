/*
 * Provides a scripted far end for link tests. A background thread polls a wake pipe, the data
 * descriptor and any descriptors a subclass adds, then buffers incoming bytes and cuts them into
 * requests with a splitter. Each request is answered from a queue of canned replies or from a
 * handler. Test threads reach the thread only through the mutex-guarded queue, outbox, hooks and
 * logs, waking it with a pipe byte, while the condition variable reports new requests and idle
 * rounds. The TCP subclass keeps only its newest loopback client, and two connect targets either
 * refuse connections or leave them hanging.
 */
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dks_test
{

namespace
{

// When no new byte has come for this long, the idle pass in Run treats buffered bytes as a whole
// request.
constexpr int IDLE_MS = 20;

uint16_t Crc16(const Bytes& bytes)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

uint16_t BoundPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

int LoopbackSocket()
{
    // Port 0 lets the system pick a free loopback port, which BoundPort then reads; returns -1 on
    // failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Only the buffer side is upper-cased, so text must be given in upper case; then "at" in the
// buffer matches "AT".
bool StartsWith(const Bytes& buf, const char* text)
{
    const size_t n = std::char_traits<char>::length(text);
    if (buf.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(buf[i]) != text[i])
            return false;
    return true;
}

// First offset at or after from where text appears exactly, or npos.
size_t FindFrom(const Bytes& buf, size_t from, const char* text)
{
    const size_t n = std::char_traits<char>::length(text);
    for (size_t i = from; i + n <= buf.size(); ++i)
        if (std::equal(text, text + n, buf.begin() + static_cast<long>(i)))
            return i;
    return std::string::npos;
}

}  // namespace

// ---- byte helpers ------------------------------------------------------------------------

Bytes HexBytes(const std::string& hex)
{
    // Non-hex characters are skipped, so "01 03" and "0103" give the same bytes; an odd last digit
    // is dropped.
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string ToHex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Example: {1, 0xAB} gives "01 AB".
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

Bytes RtuFrame(const Bytes& adu)
{
    Bytes out = adu;
    const uint16_t crc = Crc16(adu);
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

Bytes AsciiFrame(const Bytes& adu)
{
    // The LRC is the negated byte sum, so all bytes plus the LRC sum to 0 modulo 256; for example,
    // 1 + 3 = 4 gives an LRC of 0xFC.
    uint8_t sum = 0;
    for (uint8_t b : adu)
        sum = static_cast<uint8_t>(sum + b);
    Bytes all = adu;
    all.push_back(static_cast<uint8_t>(-sum));
    std::string text = ":";
    char buf[3];
    for (uint8_t b : all) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        text += buf;
    }
    text += "\r\n";
    return TextBytes(text);
}

PeerReply PeerReply::Send(Bytes bytes, int delayMs)
{
    PeerReply r;
    r.bytes = std::move(bytes);
    r.delayMs = delayMs;
    return r;
}

PeerReply PeerReply::ByteByByte(Bytes bytes, int gapMs, int delayMs)
{
    PeerReply r = Send(std::move(bytes), delayMs);
    // A gap of 0 or more makes Reply write one byte at a time, sleeping gapMs between bytes.
    r.byteGapMs = gapMs;
    return r;
}

PeerReply PeerReply::Text(const std::string& text, int delayMs)
{
    return Send(TextBytes(text), delayMs);
}

PeerReply PeerReply::CloseConnection()
{
    PeerReply r;
    r.close = true;
    return r;
}

// ---- the peer ----------------------------------------------------------------------------

size_t ScriptedPeer::DefaultSplitter(const Bytes& buf, bool lineIdle)
{
    // Returns the length of the first complete request, or 0 to wait for more. When lineIdle says
    // no byte came for IDLE_MS, whatever is buffered is taken as one request.
    if (buf.empty())
        return 0;
    size_t length = 0;
    if (buf[0] == ':') {
        const size_t end = FindFrom(buf, 1, "\r\n");
        length = end == std::string::npos ? 0 : end + 2;
    } else if (StartsWith(buf, "+++")) {
        length = 3;
    } else if (StartsWith(buf, "AT")) {
        const size_t end = FindFrom(buf, 2, "\r");
        length = end == std::string::npos ? 0 : end + 1;
    } else if (buf.size() >= 2) {
        // RTU length comes from the function code: functions 3 to 6 are 8 bytes, 15 and 16 are 9 +
        // the count at offset 6 (count 4 gives 13), and 20 and 21 are 4 + the count at offset 2.
        switch (buf[1]) {
        case 3: case 4: case 5: case 6: length = 8; break;
        case 15: case 16: length = buf.size() >= 7 ? 9u + buf[6] : 0; break;
        case 20: case 21: length = buf.size() >= 3 ? 4u + buf[2] : 0; break;
        default: length = lineIdle ? buf.size() : 0; break;
        }
        // A length past the buffer means the frame is still arriving.
        if (length > buf.size())
            length = 0;
    }
    // On an idle line, an unknown or partial frame is still handed on whole.
    if (length == 0 && lineIdle)
        length = buf.size();
    return length;
}

ScriptedPeer::ScriptedPeer() : m_splitter(&ScriptedPeer::DefaultSplitter)
{
    // Writes to the pipe wake the thread from poll; non-blocking ends keep Send, Stop and the
    // drain loop from blocking.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        ADD_FAILURE() << "pipe2 failed";
}

ScriptedPeer::~ScriptedPeer()
{
    // Stop comes first because it writes to the pipe to wake the thread.
    Stop();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void ScriptedPeer::Start()
{
    // Subclasses call this once their descriptors exist, since Run polls them at once.
    m_thread = std::thread([this] { Run(); });
}

void ScriptedPeer::Stop()
{
    // A second call, or a call before Start, does nothing.
    if (!m_thread.joinable())
        return;
    // The flag ends Run's loop and cuts sleeps short, while the pipe byte ends the current poll at
    // once.
    m_stop = true;
    const char c = 'x';
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    m_thread.join();
}

void ScriptedPeer::Queue(PeerReply reply)
{
    std::lock_guard lock(m_mutex);
    // Queued replies are used in order, one per request, before the handler is asked.
    m_queue.push_back(std::move(reply));
}

void ScriptedPeer::SetHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void ScriptedPeer::SetSplitter(Splitter splitter)
{
    std::lock_guard lock(m_mutex);
    m_splitter = std::move(splitter);
}

void ScriptedPeer::Send(const Bytes& bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Written by the peer thread on its next round, not by the caller.
        m_outbox.push_back(bytes);
    }
    const char c = 's';
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
}

std::vector<Bytes> ScriptedPeer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<ScriptedPeer::Clock::time_point> ScriptedPeer::RequestTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_requestTimes;
}

std::vector<ScriptedPeer::Clock::time_point> ScriptedPeer::ReplyEndTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_replyEnds;
}

size_t ScriptedPeer::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool ScriptedPeer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Notified by HandleRequests and by idle rounds; returns false on timeout.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

size_t ScriptedPeer::SettledRequestCount(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Two whole idle rounds of the peer thread after this call: anything written before it
    // has been read and handled.
    const size_t target = m_idleRounds.load() + 2;
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return m_idleRounds.load() >= target; });
    // The count is returned even when the timeout came first.
    return m_requests.size();
}

bool ScriptedPeer::SleepUnlessStopped(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in 1 ms steps so a stop is noticed quickly.
    while (!m_stop && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !m_stop;
}

void ScriptedPeer::WriteAll(const uint8_t* bytes, size_t count)
{
    const int fd = DataFd();
    size_t done = 0;
    // Gives up on a closed descriptor, on any other error, or when stopping.
    while (fd >= 0 && done < count && !m_stop) {
        // A socket the program has closed must not raise SIGPIPE; a pty is no socket.
        ssize_t n = ::send(fd, bytes + done, count - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            m_bytesSent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // When the buffer is full, waits up to 10 ms for room and tries again.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return;
        }
    }
}

void ScriptedPeer::Reply(const PeerReply& reply)
{
    // A stop during the delay or a byte gap drops the rest of the reply, its end time and the
    // close.
    if (reply.delayMs > 0 && !SleepUnlessStopped(reply.delayMs))
        return;
    if (reply.byteGapMs < 0) {
        WriteAll(reply.bytes.data(), reply.bytes.size());
    } else {
        for (size_t i = 0; i < reply.bytes.size(); ++i) {
            if (i > 0 && !SleepUnlessStopped(reply.byteGapMs))
                return;
            WriteAll(&reply.bytes[i], 1);
        }
    }
    // Only replies with bytes log an end time, so ReplyEndTimes can be shorter than Requests.
    if (!reply.bytes.empty()) {
        std::lock_guard lock(m_mutex);
        m_replyEnds.push_back(Clock::now());
    }
    if (reply.close)
        CloseData();
}

void ScriptedPeer::HandleRequests(bool lineIdle)
{
    // Answers each request before cutting the next, so replies go out in request order.
    for (;;) {
        Splitter splitter;
        {
            std::lock_guard lock(m_mutex);
            // Copied under the lock and called without it, so SetSplitter may run concurrently.
            splitter = m_splitter;
        }
        const size_t length = splitter(m_buffer, lineIdle);
        if (length == 0 || length > m_buffer.size())
            return;
        Bytes request(m_buffer.begin(), m_buffer.begin() + static_cast<long>(length));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(length));

        PeerReply reply;
        {
            std::unique_lock lock(m_mutex);
            m_requests.push_back(request);
            m_requestTimes.push_back(Clock::now());
            // A queued reply wins over the handler; with neither, a default-constructed reply is
            // used.
            if (!m_queue.empty()) {
                reply = std::move(m_queue.front());
                m_queue.pop_front();
            } else if (m_handler) {
                Handler handler = m_handler;
                // The handler runs unlocked so it may call Queue or Send without deadlocking.
                lock.unlock();
                reply = handler(request);
            }
        }
        // Waiters see the request logged before its reply is written.
        m_changed.notify_all();
        Reply(reply);
        // Only the first cut may take an idle buffer whole; later cuts need complete frames.
        lineIdle = false;
    }
}

void ScriptedPeer::Run()
{
    auto lastByte = Clock::now();
    while (!m_stop) {
        std::vector<int> extra;
        // Gathered anew each round, since the TCP client can change between rounds.
        ExtraPollFds(extra);
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        const int data = DataFd();
        if (data >= 0)
            fds.push_back({data, POLLIN, 0});
        for (int fd : extra)
            fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 5);

        char drain[64];
        // One round serves every pending wake byte, from Send or Stop alike.
        while (::read(m_wake[0], drain, sizeof drain) > 0) {}
        std::deque<Bytes> outbox;
        {
            std::lock_guard lock(m_mutex);
            // Swapped out so WriteAll runs without the lock.
            outbox.swap(m_outbox);
        }
        for (const Bytes& bytes : outbox)
            WriteAll(bytes.data(), bytes.size());

        bool extraEvents = false;
        // Extra descriptors follow the pipe and, when present, the data descriptor.
        for (size_t i = (data >= 0 ? 2 : 1); i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN) {
                OnExtraReadable(fds[i].fd);
                extraEvents = true;
            }
        }

        bool gotBytes = false;
        // Hang-up and error are read too, so a closed connection shows up as a read of 0 or an
        // error.
        if (data >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t buf[512];
            const ssize_t n = ::read(data, buf, sizeof buf);
            if (n > 0) {
                m_buffer.insert(m_buffer.end(), buf, buf + n);
                gotBytes = true;
                lastByte = Clock::now();
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // End of file or a hard error drops the connection and any partial input.
                OnDataClosed();
                m_buffer.clear();
            }
        }
        // Fresh bytes are split only into complete frames; the idle pass takes leftovers after
        // IDLE_MS of silence.
        if (gotBytes)
            HandleRequests(false);
        else if (!m_buffer.empty()
                 && Clock::now() - lastByte >= std::chrono::milliseconds(IDLE_MS))
            HandleRequests(true);

        int pending = 0;
        const int fd = DataFd();
        // An idle round needs nothing buffered, nothing accepted and, by FIONREAD, nothing unread;
        // SettledRequestCount waits for two of these.
        if (m_buffer.empty() && !extraEvents
            && (fd < 0 || (::ioctl(fd, FIONREAD, &pending) == 0 && pending == 0))) {
            {
                std::lock_guard lock(m_mutex);
                ++m_idleRounds;
            }
            m_changed.notify_all();
        }
    }
}

// ---- TCP ---------------------------------------------------------------------------------

TcpScriptedPeer::TcpScriptedPeer()
{
    m_listen = LoopbackSocket();
    if (m_listen < 0 || ::listen(m_listen, 4) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    // Non-blocking, so a wake with no pending connection makes accept return at once.
    SetNonBlocking(m_listen);
    m_port = BoundPort(m_listen);
    Start();
}

TcpScriptedPeer::~TcpScriptedPeer()
{
    Stop();
    CloseData();
    if (m_listen >= 0)
        ::close(m_listen);
}

void TcpScriptedPeer::ExtraPollFds(std::vector<int>& fds)
{
    if (m_listen >= 0)
        fds.push_back(m_listen);
}

void TcpScriptedPeer::OnExtraReadable(int fd)
{
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return;
    // A new connection replaces the old one, which is closed.
    CloseData();
    m_client = client;
    ++m_connections;
}

void TcpScriptedPeer::OnDataClosed()
{
    CloseData();
}

void TcpScriptedPeer::CloseData()
{
    // Leaves -1 behind, so each descriptor is closed only once.
    const int fd = m_client.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// ---- pty ---------------------------------------------------------------------------------

PtyScriptedPeer::PtyScriptedPeer()
{
    // Without an open pty the thread never starts and the peer stays silent.
    if (m_pty.IsOpen())
        Start();
}

PtyScriptedPeer::~PtyScriptedPeer()
{
    Stop();
}

// ---- connect targets ---------------------------------------------------------------------

RefusingPort::RefusingPort()
{
    // Bound but never listening, so connects to its port are refused while the port stays taken.
    m_fd = LoopbackSocket();
    if (m_fd < 0) {
        ADD_FAILURE() << "cannot bind on 127.0.0.1";
        return;
    }
    m_port = BoundPort(m_fd);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HangingListener::HangingListener()
{
    m_listen = LoopbackSocket();
    if (m_listen < 0 || ::listen(m_listen, 0) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    m_port = BoundPort(m_listen);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(m_port);
    // Fill the accept queue until a connect no longer completes: from then on the listener
    // drops every SYN.
    for (int i = 0; i < 16 && !m_ready; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        m_fillers.push_back(fd);
        // A connect that completes at once means the queue still has room.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            continue;
        pollfd p{fd, POLLOUT, 0};
        // Still pending after 300 ms: later connects to this port hang.
        if (::poll(&p, 1, 300) == 0)
            m_ready = true;
    }
    if (!m_ready)
        ADD_FAILURE() << "could not fill the accept queue of a loopback listener";
}

HangingListener::~HangingListener()
{
    // The fillers are closed before the listener.
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
}

}  // namespace dks_test
