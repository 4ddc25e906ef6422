/*
 * Wraps a QSerialPort in a blocking interface that turns port failures into CSerialException
 * codes. Open creates a fresh port object per path; Write and Read loop on the port's wait calls
 * until their byte count or one overall timeout is reached; WaitInput polls the native handle
 * together with an optional wake descriptor. ThrowLastError maps the port's last error to a code,
 * checking first whether the device has gone, and ClearTimeout keeps a wait that found nothing
 * from counting as a failure. The m_hungUp flag, set by WaitInput and reset by Open, makes
 * InputCount throw once a hung-up line has nothing left to read.
 */
#include "link/serialport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <poll.h>

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    Close();
}

void CSerialPort::ThrowLastError()
{
    // With no port object, the error is NotOpenError with an empty message, which falls to the
    // default case below.
    const QSerialPort::SerialPortError error = m_port ? m_port->error() : QSerialPort::NotOpenError;
    const QString message = m_port ? m_port->errorString() : QString();
    // A device unplugged while open fails in many ways (I/O errors, a refused ioctl); what
    // they have in common is that its path is gone.
    const bool gone = m_hungUp || error == QSerialPort::ResourceError
        || (m_port && m_port->isOpen() && !m_path.isEmpty() && !QFileInfo::exists(m_path));
    if (gone)
        throw CSerialException(CSerialException::ERROR_DEVICE_NOT_CONNECTED, message);
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw CSerialException(CSerialException::ERROR_FILE_NOT_FOUND, message);
    case QSerialPort::PermissionError:
        throw CSerialException(CSerialException::ERROR_ACCESS_DENIED, message);
    case QSerialPort::OpenError:
        throw CSerialException(CSerialException::ERROR_BUSY, message);
    case QSerialPort::ReadError:
        throw CSerialException(CSerialException::ERROR_READ_FAULT, message);
    case QSerialPort::WriteError:
        throw CSerialException(CSerialException::ERROR_WRITE_FAULT, message);
    case QSerialPort::UnsupportedOperationError:
        throw CSerialException(CSerialException::ERROR_NOT_SUPPORTED, message);
    default:
        // Kinds with no mapping get 1000 plus the port layer's enumeration value.
        throw CSerialException(1000 + static_cast<int>(error), message);
    }
}

// A wait that found nothing leaves a time-out error behind; it is no failure of the port.
void CSerialPort::ClearTimeout()
{
    // Only a timeout is cleared; any other error stays for the caller to test.
    if (m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
}

void CSerialPort::Open(const QString& path)
{
    // A new port object per Open means no error state from an earlier device carries over.
    Close();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(path);
    m_path = path;
    // Reset so a hang-up seen on an earlier device does not make the new one throw.
    m_hungUp = false;
    if (!m_port->open(QIODevice::ReadWrite))
        ThrowLastError();
}

void CSerialPort::Configure(const SSerialSettings& settings)
{
    // The chain stops at the first refused setting, so ThrowLastError reports that setter's error.
    bool ok = m_port->setBaudRate(static_cast<qint32>(settings.baud))
        && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    if (ok && settings.paritet < std::size(parities))
        ok = m_port->setParity(parities[settings.paritet]);
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop,
                                                  QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    if (ok && settings.stop_bits < std::size(stops))
        ok = m_port->setStopBits(stops[settings.stop_bits]);
    if (!ok)
        ThrowLastError();
}

void CSerialPort::Purge()
{
    if (m_port && !m_port->clear(QSerialPort::AllDirections))
        ThrowLastError();
}

void CSerialPort::Close()
{
    if (m_port) {
        m_port->close();
        // Destroying the object makes IsOpen false, and a later ThrowLastError sees no port.
        m_port.reset();
    }
}

bool CSerialPort::IsOpen() const
{
    return m_port && m_port->isOpen();
}

unsigned CSerialPort::Write(const uint8_t* bytes, unsigned count, int timeoutMs)
{
    if (!IsOpen())
        ThrowLastError();
    // The bytes are queued in the port layer's buffer; the loop below waits for them to drain.
    if (m_port->write(reinterpret_cast<const char*>(bytes), count) < 0)
        ThrowLastError();
    QElapsedTimer timer;
    timer.start();
    while (m_port->bytesToWrite() > 0) {
        // One deadline covers all waits: with 1000 ms and a first wait of 300 ms, the next waits
        // at most 700.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        // False means either a timeout, which is cleared so the loop rechecks the deadline, or a
        // real error, which throws.
        if (!m_port->waitForBytesWritten(static_cast<int>(left))) {
            ClearTimeout();
            if (m_port->error() != QSerialPort::NoError)
                ThrowLastError();
        }
    }
    // Counts only bytes that left the buffer before the deadline.
    return count - static_cast<unsigned>(m_port->bytesToWrite());
}

unsigned CSerialPort::Read(uint8_t* buffer, unsigned count, int timeoutMs)
{
    if (!IsOpen())
        ThrowLastError();
    QElapsedTimer timer;
    timer.start();
    // Waits until count bytes are buffered or time runs out, then reads what is there, which may
    // be fewer or none.
    while (m_port->bytesAvailable() < count) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        if (!m_port->waitForReadyRead(static_cast<int>(left))) {
            ClearTimeout();
            if (m_port->error() != QSerialPort::NoError)
                ThrowLastError();
        }
    }
    // At most count bytes are taken; any extra stay buffered for the next call.
    const qint64 n = m_port->read(reinterpret_cast<char*>(buffer), count);
    if (n < 0)
        ThrowLastError();
    return static_cast<unsigned>(n);
}

unsigned CSerialPort::InputCount(bool fetch)
{
    if (!IsOpen())
        ThrowLastError();
    // A hung-up line throws only after its buffered bytes are read, so data that came before the
    // hang-up can still be fetched; m_hungUp makes ThrowLastError report the device as gone.
    if (m_hungUp && m_port->bytesAvailable() == 0)
        ThrowLastError();
    if (fetch)
        m_port->waitForReadyRead(0);
    ClearTimeout();
    if (m_port->error() != QSerialPort::NoError)
        ThrowLastError();
    return static_cast<unsigned>(m_port->bytesAvailable());
}

void CSerialPort::WaitInput(int ms, int wakeFd)
{
    pollfd fds[2];
    nfds_t n = 0;
    // With the port closed only the wake descriptor is polled; with neither, poll just sleeps for
    // ms.
    const int fd = IsOpen() ? static_cast<int>(m_port->handle()) : -1;
    if (fd >= 0)
        fds[n++] = {fd, POLLIN, 0};
    if (wakeFd >= 0)
        fds[n++] = {wakeFd, POLLIN, 0};
    int rc = 0;
    do {
        // A signal restarts the poll with the full timeout.
        rc = ::poll(fds, n, ms);
    } while (rc < 0 && errno == EINTR);
    // Timeout, poll error or a wake with no port activity return here; fds[0] is the port whenever
    // fd is valid, because it is added first.
    if (rc <= 0 || fd < 0 || fds[0].revents == 0)
        return;
    // The port layer reads what the system holds into its own buffer.
    if (!m_port->waitForReadyRead(0))
        ClearTimeout();
    // A line that hangs up stays readable with nothing to read: remember it instead of
    // waking again and again.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && m_port->bytesAvailable() == 0)
        m_hungUp = true;
}
