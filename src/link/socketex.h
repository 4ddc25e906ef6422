#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CWakeEvent;

// Socket error numbers as the user sees them in texts: the Windows Sockets numbers, which
// the platform's errors are mapped onto.
enum ESocketError : int
{
    SOCKERR_NONE = 0,
    SOCKERR_INTERRUPTED = 10004,   // blocking call cancelled (deadline or running flag)
    SOCKERR_ACCESS = 10013,
    SOCKERR_INVALID_ARG = 10022,   // also an address or host name that does not resolve
    SOCKERR_MSG_SIZE = 10040,
    SOCKERR_ADDR_IN_USE = 10048,
    SOCKERR_ADDR_NOT_AVAIL = 10049,
    SOCKERR_NET_UNREACH = 10051,
    SOCKERR_ABORTED = 10053,       // connection closed or reset by the peer
    SOCKERR_NO_BUFFERS = 10055,
    SOCKERR_NOT_CONNECTED = 10057,
    SOCKERR_TIMED_OUT = 10060,
    SOCKERR_REFUSED = 10061,
    SOCKERR_HOST_DOWN = 10064,
    SOCKERR_HOST_UNREACH = 10065,
    SOCKERR_OTHER = 10100,         // anything the platform names only in words
    SOCKERR_NAME_SERVER_SILENT = 11002,  // the name server did not answer in time
    SOCKERR_NAME_SERVER_FAILED = 11003,  // the name server failed for good
};

// Maps a system error number (errno) onto the numbers above; errors without a counterpart
// keep their own number.
int MapSocketError(int systemError);

// "# <number>" followed, for the numbers with a known meaning, by " - \"<text>\"" (our
// own Russian words); empty for 0. `platformText` is appended the same way for other
// numbers when not empty.
QString SocketErrorText(int error, const QString& platformText = {});

// A TCP stream socket used from one worker thread. The name lookup and the connect run
// against a deadline and the running flag; either one breaks them off with
// SOCKERR_INTERRUPTED. Waiting for input sleeps in poll() on the socket and the Cancel event;
// what arrives is taken into a buffer of our own, so a wait for more bytes sleeps again. A
// connection the peer has closed is reported as SOCKERR_ABORTED once its bytes are read.
class CSocketEx
{
public:
    CSocketEx();
    ~CSocketEx();
    CSocketEx(const CSocketEx&) = delete;
    CSocketEx& operator=(const CSocketEx&) = delete;

    // Connects to an address or host name; false with the error set. `wake` (may be null)
    // wakes the waits on Cancel; the running flag is looked at at least every stepMs.
    bool Connect(const QString& host, uint16_t port, int deadlineMs,
                 const std::atomic<int>* running, const CWakeEvent* wake = nullptr,
                 int stepMs = 10);
    bool IsConnected() const;
    // Bytes waiting: those taken into the buffer, or when it is empty those the system holds;
    // false on a socket error, and once the buffer is empty, when the peer has closed the
    // connection.
    bool ReadableCount(unsigned& count);
    // Waits up to ms for input or the wake event (fd, or -1) and takes in what came.
    void WaitReadable(int ms, int wakeFd = -1);
    // The peer closed or reset the connection.
    bool PeerClosed() const { return m_rxError != 0; }
    // All bytes sent, or false with the error set; `sent` tells how many went out.
    bool Send(const uint8_t* bytes, unsigned count, unsigned& sent, int timeoutMs);
    // Up to count bytes of what is buffered, waiting at most timeoutMs for the rest.
    bool Receive(uint8_t* buffer, unsigned count, unsigned& received, int timeoutMs,
                 const std::atomic<int>* running);
    // Shuts both directions down; false with the error set.
    bool ShutDown();
    void CloseSocket();

    // The last Connect failed because no socket could be created.
    bool CreateFailed() const { return m_createFailed; }
    int GetLastError() const { return m_lastError; }
    QString GetLastErrorString() const { return m_lastErrorString; }
    QString LastErrorText() const { return SocketErrorText(m_lastError, m_lastErrorString); }

private:
    void SetError(int error, const QString& text = {});

    bool ConnectAddress(const void* address, unsigned addressLength, int family,
                        qint64 deadline, const std::atomic<int>* running,
                        const CWakeEvent* wake, int stepMs);
    void TakeErrno(int systemError);
    // Moves what the system holds into the buffer; notes a closed or broken connection.
    void FillBuffer();

    int m_fd = -1;
    std::vector<uint8_t> m_rx;
    size_t m_rxAt = 0;
    int m_rxError = 0;  // why nothing more will come: SOCKERR_ABORTED or a mapped error
    bool m_createFailed = false;
    int m_lastError = 0;
    QString m_lastErrorString;
};
