#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

namespace {

// A 16-bit register value of a usable answer with exactly 2 bytes.
bool Register16(const uint8_t* bytes, size_t count, uint16_t& value)
{
    if (count != 2)
        return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

}  // namespace

int CDeviceIO_RZK::ReadIdStr(QString& idStr)
{
    idStr.clear();
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение ID устройства"), AREA_ID_STR, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count) && count > 0)
        idStr = QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count)).trimmed();
    return result;
}

int CDeviceIO_RZK::ReadSerNum(QString& serNum)
{
    serNum.clear();
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение серийного номера"), AREA_SER_NUM, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count) && count > 0)
        serNum = QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count)).trimmed();
    return result;
}

int CDeviceIO_RZK::ReadTimeDevRaw(_CLOCK_RZK& clock)
{
    ModBus::CMBFrameAnswerBase answer;
    if (!ReadArea(QStringLiteral("Чтение текущего времени прибора"), AREA_CLOCK, answer))
        return 0;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (!UsableBytes(answer, bytes, count) || count != 6)
        return 0;
    clock = _CLOCK_RZK::FromBytes(bytes);
    return 1;
}

int CDeviceIO_RZK::ReadTimeDev(QDateTime& time)
{
    _CLOCK_RZK clock;
    if (!ReadTimeDevRaw(clock))
        return 0;
    time = clock.ToDateTime();
    return 1;
}

int CDeviceIO_RZK::WriteTimeDev(const QDateTime& time)
{
    uint8_t six[6] = {};
    _CLOCK_RZK::FromDateTime(time).ToBytes(six);
    return WriteArea(QStringLiteral("Установка даты и времени"), AREA_CLOCK,
                     QByteArray(reinterpret_cast<const char*>(six), 6));
}

int CDeviceIO_RZK::ReadCurVal(QByteArray& data)
{
    data.clear();
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение текущих данных"), AREA_CUR_DATA, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count))
        data = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    return result;
}

int CDeviceIO_RZK::ReadNumLastArch(uint16_t& number)
{
    number = 0;
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение номера последней архивной записи"), AREA_LAST_ARCH, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count) && !Register16(bytes, count, number))
        number = 0;
    return result;
}

int CDeviceIO_RZK::ReadStatDev(uint16_t& state)
{
    state = 0;
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение состояния прибора"), AREA_STATE, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count) && !Register16(bytes, count, state))
        state = 0;
    return result;
}

int CDeviceIO_RZK::ReadTimeFullMove(int system, uint16_t& time)
{
    time = 0;
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(QStringLiteral("Чтение времени полного хода"),
                                SystemArea(system, AREA_STROKE_A, AREA_STROKE_B), answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (result && UsableBytes(answer, bytes, count) && !Register16(bytes, count, time))
        time = 0;
    return result;
}

int CDeviceIO_RZK::ReadTypeReg(int system, uint8_t& type)
{
    type = 0;
    ModBus::CMBFrameAnswerBase answer;
    if (!ReadArea(QStringLiteral("Чтение типа регулирования"), SystemArea(system, AREA_REG_TYPE_A, AREA_REG_TYPE_B),
                  answer))
        return 0;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    uint16_t reg = 0;
    if (!UsableBytes(answer, bytes, count) || !Register16(bytes, count, reg))
        return 0;
    type = static_cast<uint8_t>(reg & 0xFF);
    return 1;
}
