#include "link/serialport.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    Close();
}

void CSerialPort::ThrowLastError()
{
    const QSerialPort::SerialPortError error = m_port ? m_port->error() : QSerialPort::NotOpenError;
    const QString message = m_port ? m_port->errorString() : QString();
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        throw CSerialException(CSerialException::ERROR_FILE_NOT_FOUND, message);
    case QSerialPort::PermissionError:
        throw CSerialException(CSerialException::ERROR_ACCESS_DENIED, message);
    default:
        throw CSerialException(1000 + static_cast<int>(error), message);
    }
}

// A wait that found nothing leaves a time-out error behind; it is no failure of the port.
void CSerialPort::ClearTimeout()
{
    if (m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
}

void CSerialPort::Open(const QString& path)
{
    Close();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(path);
    if (!m_port->open(QIODevice::ReadWrite))
        ThrowLastError();
}

void CSerialPort::Configure(const SSerialSettings& settings)
{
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
    if (m_port->write(reinterpret_cast<const char*>(bytes), count) < 0)
        ThrowLastError();
    QElapsedTimer timer;
    timer.start();
    while (m_port->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        if (!m_port->waitForBytesWritten(static_cast<int>(left))) {
            ClearTimeout();
            if (m_port->error() != QSerialPort::NoError)
                ThrowLastError();
        }
    }
    return count - static_cast<unsigned>(m_port->bytesToWrite());
}

unsigned CSerialPort::Read(uint8_t* buffer, unsigned count, int timeoutMs)
{
    if (!IsOpen())
        ThrowLastError();
    QElapsedTimer timer;
    timer.start();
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
    const qint64 n = m_port->read(reinterpret_cast<char*>(buffer), count);
    if (n < 0)
        ThrowLastError();
    return static_cast<unsigned>(n);
}

unsigned CSerialPort::InputCount(bool fetch)
{
    if (!IsOpen())
        ThrowLastError();
    if (fetch && m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(0);
    ClearTimeout();
    if (m_port->error() != QSerialPort::NoError)
        ThrowLastError();
    return static_cast<unsigned>(m_port->bytesAvailable());
}

void CSerialPort::WaitInput(int ms)
{
    if (!IsOpen()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (!m_port->waitForReadyRead(ms))
        ClearTimeout();
}
