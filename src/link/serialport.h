#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QSerialPort;

// A failure of the serial port: a system error code in the Windows numbering (2 no such
// device, 5 access denied, the others below; 1000 + the port layer's kind for the rest) and
// the platform's message for it.
class CSerialException
{
public:
    static constexpr int ERROR_FILE_NOT_FOUND = 2;
    static constexpr int ERROR_ACCESS_DENIED = 5;
    static constexpr int ERROR_WRITE_FAULT = 29;
    static constexpr int ERROR_READ_FAULT = 30;
    static constexpr int ERROR_NOT_SUPPORTED = 50;
    static constexpr int ERROR_BUSY = 170;
    static constexpr int ERROR_DEVICE_NOT_CONNECTED = 1167;  // the device left the system
    static constexpr int MAX_MESSAGE = 4096;

    CSerialException(int code, const QString& message) : m_code(code), m_message(message.left(MAX_MESSAGE)) {}
    int Code() const { return m_code; }
    const QString& GetErrorMessage() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// Settings of a port as the connection parameters give them.
struct SSerialSettings
{
    uint32_t baud = 115200;
    uint8_t paritet = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space; others: leave as is
    uint8_t stop_bits = 0;  // 0 one, 1 one and a half, 2 two; others: leave as is
};

// One serial device opened exclusively, used blocking from the thread that opened it (which
// must be a thread Qt knows: a QThread or the application's main thread). Open, Configure,
// Write and Read throw CSerialException; the rest does not throw.
class CSerialPort
{
public:
    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    void Open(const QString& path);
    // 8 data bits, the given speed, parity and stop bits, no flow control.
    void Configure(const SSerialSettings& settings);
    // Drops whatever waits in either direction; a port that refuses throws like Open.
    void Purge();
    void Close();
    bool IsOpen() const;

    // Bytes written within the timeout.
    unsigned Write(const uint8_t* bytes, unsigned count, int timeoutMs);
    // Bytes read: up to count, waiting at most timeoutMs in all for missing ones.
    unsigned Read(uint8_t* buffer, unsigned count, int timeoutMs);
    // Bytes waiting; throws on a port failure. With fetch clear only what an earlier wait
    // already took in from the system is counted.
    unsigned InputCount(bool fetch = true);
    // Blocks up to ms until input arrives or wakeFd (when not -1) becomes readable, and
    // takes in what arrived. A line that hangs up is remembered: InputCount then throws.
    void WaitInput(int ms, int wakeFd = -1);

private:
    [[noreturn]] void ThrowLastError();
    void ClearTimeout();

    std::unique_ptr<QSerialPort> m_port;
    QString m_path;
    bool m_hungUp = false;
};
