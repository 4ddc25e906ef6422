#pragma once

#include "support/pty.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Scripted far ends of a device link for tests: a peer that plays the device (or modem) on a
// real loopback TCP socket or on the master side of a real pseudo-terminal, on a thread of
// its own, and answers each request as the test programmed it.
//
// How it works:
//  * Incoming bytes are cut into requests by a splitter. The default one knows Modbus RTU
//    requests by their function code (3, 4, 5, 6: 8 bytes; 15, 16: 9 + byte count; 20, 21:
//    4 + byte count), Modbus ASCII (":" ... "\r\n"), AT commands ("AT" ... "\r") and "+++";
//    anything else becomes one request once the line has been idle for 20 ms.
//  * Each request is recorded (Requests(), RequestTimes()) and answered by the next queued
//    PeerReply (Queue()), else by the handler (SetHandler()), else with silence.
//  * A reply can wait before its first byte, send byte by byte with a gap, send nothing, or
//    close the TCP connection. Send() writes unsolicited bytes at once (stray bytes).
//  * WaitForRequests() and SettledRequestCount() wait on conditions with a deadline; no test
//    needs to sleep.
//
//   dks_test::TcpScriptedPeer peer;                    // listens on 127.0.0.1:<Port()>
//   peer.Queue(dks_test::PeerReply::Bytes(answer));
//   peer.Queue(dks_test::PeerReply::Silence());
//   ... run the program against 127.0.0.1:peer.Port() ...
//   EXPECT_EQ(peer.RequestCount(), 2u);
//
//   dks_test::PtyScriptedPeer line;                    // a serial line: open line.SlavePath()
namespace dks_test
{

using Bytes = std::vector<uint8_t>;

Bytes HexBytes(const std::string& hex);       // "01 03 00 00" -> bytes (blanks ignored)
Bytes TextBytes(const std::string& text);     // characters as bytes
std::string ToHex(const Bytes& bytes);        // "01 03 00 00"

// Builds an RTU answer: address, function, payload, then the CRC (low byte first).
Bytes RtuFrame(const Bytes& aduWithoutCrc);
// Builds an ASCII answer: ":" hex(address, function, payload, LRC) "\r\n".
Bytes AsciiFrame(const Bytes& aduWithoutLrc);

struct PeerReply
{
    Bytes bytes;
    int delayMs = 0;     // wait before the first byte
    int byteGapMs = -1;  // < 0: all bytes in one write; >= 0: one byte at a time, this gap
    bool close = false;  // TCP: close the connection after sending

    static PeerReply Silence() { return {}; }
    static PeerReply Send(Bytes bytes, int delayMs = 0);
    static PeerReply ByteByByte(Bytes bytes, int gapMs, int delayMs = 0);
    static PeerReply Text(const std::string& text, int delayMs = 0);
    static PeerReply CloseConnection();
};

class ScriptedPeer
{
public:
    using Clock = std::chrono::steady_clock;
    // Returns the length of the first complete request in buf, 0 when more bytes are
    // needed; lineIdle tells that nothing new came for 20 ms.
    using Splitter = std::function<size_t(const Bytes& buf, bool lineIdle)>;
    using Handler = std::function<PeerReply(const Bytes& request)>;

    virtual ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    void Queue(PeerReply reply);
    void SetHandler(Handler handler);
    void SetSplitter(Splitter splitter);
    // Writes bytes now, outside any request (e.g. stray bytes on the line).
    void Send(const Bytes& bytes);

    std::vector<Bytes> Requests() const;
    std::vector<Clock::time_point> RequestTimes() const;
    // Moments right after the last byte of each non-empty reply was written.
    std::vector<Clock::time_point> ReplyEndTimes() const;
    size_t RequestCount() const;
    // Bytes written to the program so far (replies and Send()).
    size_t BytesSent() const { return m_bytesSent.load(); }
    bool WaitForRequests(size_t count, int timeoutMs) const;
    // Waits until the peer has taken in and answered everything written to it so far (no
    // byte pending on its side), then returns the number of requests. Use it to count
    // requests right after the program under test stopped writing.
    size_t SettledRequestCount(int timeoutMs = 5000) const;

    static size_t DefaultSplitter(const Bytes& buf, bool lineIdle);

protected:
    ScriptedPeer();
    void Start();
    void Stop();
    // The descriptor to read requests from and write replies to; -1 when none yet.
    virtual int DataFd() = 0;
    // Called on the peer thread before each poll; accepts connections and the like.
    virtual void ExtraPollFds(std::vector<int>& fds) { (void)fds; }
    virtual void OnExtraReadable(int fd) { (void)fd; }
    virtual void OnDataClosed() {}
    virtual void CloseData() {}

private:
    void Run();
    void HandleRequests(bool lineIdle);
    void Reply(const PeerReply& reply);
    void WriteAll(const uint8_t* bytes, size_t count);
    bool SleepUnlessStopped(int ms);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<PeerReply> m_queue;
    Handler m_handler;
    Splitter m_splitter;
    std::vector<Bytes> m_requests;
    std::vector<Clock::time_point> m_requestTimes;
    std::vector<Clock::time_point> m_replyEnds;
    std::deque<Bytes> m_outbox;
    Bytes m_buffer;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_bytesSent{0};
    std::atomic<size_t> m_idleRounds{0};
    std::thread m_thread;
};

// The device on a loopback TCP listener (127.0.0.1, a free port). A new connection replaces
// the previous one.
class TcpScriptedPeer : public ScriptedPeer
{
public:
    TcpScriptedPeer();
    ~TcpScriptedPeer() override;
    uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }

protected:
    int DataFd() override { return m_client.load(); }
    void ExtraPollFds(std::vector<int>& fds) override;
    void OnExtraReadable(int fd) override;
    void OnDataClosed() override;
    void CloseData() override;

private:
    int m_listen = -1;
    std::atomic<int> m_client{-1};
    uint16_t m_port = 0;
    std::atomic<int> m_connections{0};
};

// The device on the master side of a pseudo-terminal; the program opens SlavePath().
class PtyScriptedPeer : public ScriptedPeer
{
public:
    PtyScriptedPeer();
    ~PtyScriptedPeer() override;
    const std::string& SlavePath() const { return m_pty.SlavePath(); }
    int SlaveFd() const { return m_pty.SlaveFd(); }

protected:
    int DataFd() override { return m_pty.MasterFd(); }

private:
    Pty m_pty;
};

// A loopback port nothing listens on: bound but not listening, so a connect is refused.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// A loopback listener that never accepts and whose accept queue is full, so a further
// connect hangs (its SYNs are dropped) until the client gives up.
class HangingListener
{
public:
    HangingListener();
    ~HangingListener();
    uint16_t Port() const { return m_port; }
    bool Ready() const { return m_ready; }

private:
    int m_listen = -1;
    std::vector<int> m_fillers;
    uint16_t m_port = 0;
    bool m_ready = false;
};

}  // namespace dks_test
