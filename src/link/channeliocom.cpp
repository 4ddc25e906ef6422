/*
 * Serial-port link built on CChannelIOBase. SetParam copies the port number, speed, parity, stop
 * bits and both timeouts, and Open opens and configures the port the system maps to that number.
 * Each read and write gives the port a timeout of one character time per byte plus 100 ms, and
 * reports short transfers and port exceptions in words. PollRxCount and BlockForInput serve the
 * base class's waits, and LineTimeUs lets the base sleep while a long answer is still on the line.
 */
#include "link/channeliocom.h"

#include "link/channelparam.h"
#include "link/serialportmap.h"

namespace
{

// Constant part of the read and write timeouts, on top of the per-character time.
constexpr unsigned TIMEOUT_CONSTANT_MS = 100;

}  // namespace

CChannelIOCOM::CChannelIOCOM(COperationContext* ctx, std::atomic<int>* running)
    : CChannelIOBase(ctx, running)
{
}

CChannelIOCOM::~CChannelIOCOM()
{
    m_port.Close();
}

void CChannelIOCOM::CopySerial(const CChannelParamCOM& com)
{
    num_com = com.num_com;
    baud = com.baud;
    paritet = com.paritet;
    stop_bits = com.stop_bits;
    del_answ = com.del_answ;
    del_bytes_max = com.del_bytes_max;
    // From here on the timeout getters return these values instead of 0.
    m_paramSet = true;
}

int CChannelIOCOM::SetParam(const CChannelParamBase& param)
{
    const auto* com = dynamic_cast<const CChannelParamCOM*>(&param);
    // Both the type tag and the dynamic type must match; a record of another kind leaves the
    // settings as they were.
    if (param.type_connect != CONNECT_COM || !com)
        return 0;
    CopySerial(*com);
    return 1;
}

unsigned CChannelIOCOM::CharTimeMs(uint32_t baud)
{
    // Milliseconds per character are 10000 / baud, at least 1, plus one more at 9600 baud and
    // below. Example: 9600 gives 1 + 1 = 2 ms, 115200 gives 0 raised to 1 ms, and a baud of 0
    // gives 1 + 1 = 2 ms.
    unsigned t = baud > 0 ? 10000u / baud : 1u;
    if (t == 0)
        t = 1;
    if (baud <= 9600)
        ++t;
    return t;
}

void CChannelIOCOM::ReportSerialError(const CSerialException& e)
{
    // %1 is the port number; other failures keep the system's own text.
    static const struct
    {
        int code;
        const char* text;
    } texts[] = {
        {CSerialException::ERROR_FILE_NOT_FOUND, "Указанный порт COM%1 не найден"},
        {CSerialException::ERROR_ACCESS_DENIED, "Отказано в доступе.\nПорт COM%1 занят другой программой..."},
        {CSerialException::ERROR_DEVICE_NOT_CONNECTED, "Порт COM%1 недоступен: устройство отключено от компьютера."},
        {CSerialException::ERROR_BUSY, "Порт COM%1 уже открыт."},
        {CSerialException::ERROR_READ_FAULT, "Ошибка чтения из порта COM%1."},
        {CSerialException::ERROR_WRITE_FAULT, "Ошибка записи в порт COM%1."},
        {CSerialException::ERROR_NOT_SUPPORTED, "Порт COM%1 не поддерживает заданные параметры обмена."},
    };
    for (const auto& t : texts) {
        // Known codes get a text with the port number; any other code falls back to the
        // exception's own message.
        if (t.code == e.Code()) {
            ReportError(QString::fromUtf8(t.text).arg(num_com));
            return;
        }
    }
    ReportError(e.GetErrorMessage());
}

int CChannelIOCOM::OpenPort()
{
    if (!m_paramSet) {
        ReportError(QStringLiteral("Не установлены параметры порта связи"));
        return 0;
    }
    if (!CanProceed())
        return 0;
    // The port number is looked up in the system's current port list at each open, and an empty
    // path is reported as a missing port.
    const QString path = CSerialPortMap::FromSystem().PathOf(num_com);
    try {
        if (path.isEmpty())
            throw CSerialException(CSerialException::ERROR_FILE_NOT_FOUND, QString());
        m_port.Open(path);
        m_port.Configure({baud, paritet, stop_bits});
        m_port.Purge();
    } catch (const CSerialException& e) {
        ReportSerialError(e);
        // A port left open by a failed step is closed before 0 is returned.
        m_port.Close();
        return 0;
    }
    // m_charTime is set only on success and drives the Read and Write timeouts.
    m_charTime = CharTimeMs(baud);
    m_open = true;
    return 1;
}

void CChannelIOCOM::ClosePort()
{
    m_port.Close();
    m_open = false;
}

int CChannelIOCOM::Open()
{
    // Reopening closes first, so Open also applies settings changed since the last open.
    if (m_open)
        ClosePort();
    return OpenPort();
}

int CChannelIOCOM::Close(bool /*report*/)
{
    ClosePort();
    return 1;
}

int CChannelIOCOM::Write(const uint8_t* bytes, unsigned count)
{
    if (!CanProceed() || !m_open)
        return 0;
    unsigned written = 0;
    try {
        // Example: 8 bytes with 2 ms per character get 8 × 2 + 100 = 116 ms.
        written = m_port.Write(bytes, count, static_cast<int>(m_charTime * count + TIMEOUT_CONSTANT_MS));
    } catch (const CSerialException& e) {
        ReportSerialError(e);
        return 0;
    }
    // Observers see the bytes actually written, even on a short write.
    NotifyTraffic(true, bytes, written);
    if (written != count) {
        ReportError(ShortWriteText(written, count));
        return 0;
    }
    return 1;
}

int CChannelIOCOM::Read(uint8_t* buffer, unsigned count)
{
    if (!CanProceed() || !m_open)
        return 0;
    // A zero count succeeds without touching the port.
    if (count == 0)
        return 1;
    unsigned read = 0;
    try {
        read = m_port.Read(buffer, count, static_cast<int>(m_charTime * count + TIMEOUT_CONSTANT_MS));
    } catch (const CSerialException& e) {
        ReportSerialError(e);
        return 0;
    }
    NotifyTraffic(false, buffer, read);
    if (read != count) {
        ReportError(ShortReadText(read, count));
        return 0;
    }
    return 1;
}

bool CChannelIOCOM::PollRxCount(unsigned& count)
{
    count = 0;
    if (!m_open)
        return false;
    try {
        // BlockForInput takes in what arrives; no second system call here.
        count = m_port.InputCount(false);
    } catch (const CSerialException& e) {
        ReportSerialError(e);
        return false;
    }
    return true;
}

int CChannelIOCOM::GetRxCount()
{
    if (!m_open)
        return 0;
    try {
        // Unlike PollRxCount it passes true, because no BlockForInput has taken in the input
        // before this call.
        return static_cast<int>(m_port.InputCount(true));
    } catch (const CSerialException& e) {
        ReportSerialError(e);
        return 0;
    }
}

int64_t CChannelIOCOM::LineTimeUs(unsigned count) const
{
    constexpr int64_t BITS = 10;
    // Ten bits per character. Example: 100 characters at 19200 baud take 52083 µs, and a baud of 0
    // gives 0, so the base never sleeps.
    return baud > 0 ? int64_t{count} * BITS * 1000000 / baud : 0;
}

void CChannelIOCOM::BlockForInput(int ms, int wakeFd)
{
    // The wake descriptor from the base lets a Cancel end the wait before ms pass.
    m_port.WaitInput(ms, wakeFd);
}
