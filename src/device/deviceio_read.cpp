/*
 * Single-area reads and the clock write. Text and one-register reads go through ReadTextArea and
 * ReadRegister16. These return the exchange result even when the answer's contents are unusable,
 * leaving an empty text or 0 in that case. ReadTimeDevRaw and ReadTypeReg instead fail unless the
 * bytes are exactly the expected count.
 */
#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

int CDeviceIO_RZK::ReadTextArea(const QString& opText, int area, QString& text)
{
    // Cleared first, so a failed or unusable read leaves an empty text rather than the caller's
    // old value.
    text.clear();
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(opText, area, answer);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    // A byte count of zero leaves the text empty. trimmed drops leading and trailing whitespace.
    if (result && UsableBytes(answer, bytes, count) && count > 0)
        text = QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count)).trimmed();
    return result;
}

int CDeviceIO_RZK::ReadRegister16(const QString& opText, int area, uint16_t& value, bool* exact)
{
    value = 0;
    if (exact)
        *exact = false;
    ModBus::CMBFrameAnswerBase answer;
    const int result = ReadArea(opText, area, answer);
    const uint8_t* bytes = nullptr;
    if (result && ExactBytes(answer, 2, bytes)) {
        // Register bytes are high byte first: 0x01 0x2C gives 300.
        value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
        if (exact)
            *exact = true;
    }
    return result;
}

int CDeviceIO_RZK::ReadIdStr(QString& idStr)
{
    return ReadTextArea(QStringLiteral("Чтение ID устройства"), AREA_ID_STR, idStr);
}

int CDeviceIO_RZK::ReadSerNum(QString& serNum)
{
    return ReadTextArea(QStringLiteral("Чтение серийного номера"), AREA_SER_NUM, serNum);
}

int CDeviceIO_RZK::ReadTimeDevRaw(_CLOCK_RZK& clock)
{
    ModBus::CMBFrameAnswerBase answer;
    if (!ReadArea(QStringLiteral("Чтение текущего времени прибора"), AREA_CLOCK, answer))
        return 0;
    const uint8_t* bytes = nullptr;
    // Anything other than exactly 6 clock bytes fails, even after a good exchange.
    if (!ExactBytes(answer, 6, bytes))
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
    // Zero-filled before ToBytes fills it, and written unchanged to the clock area.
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
    // count is already clipped by UsableBytes to the bytes actually present.
    if (result && UsableBytes(answer, bytes, count))
        data = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    return result;
}

int CDeviceIO_RZK::ReadNumLastArch(uint16_t& number)
{
    return ReadRegister16(QStringLiteral("Чтение номера последней архивной записи"), AREA_LAST_ARCH, number);
}

int CDeviceIO_RZK::ReadStatDev(uint16_t& state)
{
    return ReadRegister16(QStringLiteral("Чтение состояния прибора"), AREA_STATE, state);
}

int CDeviceIO_RZK::ReadTimeFullMove(int system, uint16_t& time)
{
    return ReadRegister16(QStringLiteral("Чтение времени полного хода"),
                          SystemArea(system, AREA_STROKE_A, AREA_STROKE_B), time);
}

int CDeviceIO_RZK::ReadTypeReg(int system, uint8_t& type)
{
    type = 0;
    uint16_t reg = 0;
    bool exact = false;
    // Unlike the other register reads, a good exchange with a wrongly sized answer fails here, so
    // MoveFlap never acts on a regulation type that was not read.
    if (!ReadRegister16(QStringLiteral("Чтение типа регулирования"),
                        SystemArea(system, AREA_REG_TYPE_A, AREA_REG_TYPE_B), reg, &exact) ||
        !exact)
        return 0;
    // Only the low byte is the type: 0x0100 gives 0.
    type = static_cast<uint8_t>(reg & 0xFF);
    return 1;
}
