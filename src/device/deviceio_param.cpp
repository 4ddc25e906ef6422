/*
 * Reads and writes the parameter groups as fixed-size register blocks: sensors, loop, pumps,
 * weekly program, and system A or B. Each public method picks an operation text and a register
 * area, then hands a typed record to ReadParam or WriteParam, which go through ReadArea or
 * WriteArea. The record type itself converts between its fields and the wire bytes, so the
 * overload chosen decides the expected size.
 */
#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "link/mbframe.h"

namespace {

// Fills %c with 'B' for SYSTEM_B and with 'A' for any other value. This matches SystemArea, which
// also picks area A for any system that is not SYSTEM_B.
QString SystemText(const char* format, int system)
{
    return QString::asprintf(format, system == CDeviceIO_RZK::SYSTEM_B ? 'B' : 'A');
}

// These are plain char arrays because the two system texts are formats for QString::asprintf. The
// sensor text is turned into a QString with fromUtf8 at each use.
const char kReadSens[] = "Чтение параметров настройки датчиков";
const char kReadSystem[] = "Чтение параметров системы %c";
const char kWriteSystem[] = "Запись параметров системы %c";

}  // namespace

// Succeeds only when the exchange works and the answer is usable. Its byte count must equal
// sizeof(R), with exactly that many bytes after it, and R::FromWire must accept them. On any
// earlier failure, rec is left as the caller passed it.
template <typename R>
int CDeviceIO_RZK::ReadParam(const QString& opText, int area, R& rec)
{
    ModBus::CMBFrameAnswerBase answer;
    if (!ReadArea(opText, area, answer))
        return 0;
    const uint8_t* bytes = nullptr;
    // For example, a 40-byte record needs a byte count of 40 and 41 data bytes in all.
    if (!ExactBytes(answer, sizeof(R), bytes))
        return 0;
    return rec.FromWire(bytes, sizeof(R)) ? 1 : 0;
}

// There is no size check here: the register count written is the area's, and the byte count is
// whatever ToWire returns.
template <typename R>
int CDeviceIO_RZK::WriteParam(const QString& opText, int area, const R& rec)
{
    return WriteArea(opText, area, rec.ToWire());
}

// The six sensor overloads differ only in record type, so the size that must match follows the
// caller's choice of model record.
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK04& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK04P& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK05& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK0432& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK0532& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }
int CDeviceIO_RZK::ReadParamSens(_SENS_RZK1732& rec) { return ReadParam(QString::fromUtf8(kReadSens), AREA_SENSORS, rec); }

int CDeviceIO_RZK::WriteParamSens(const _SENS_RZK04& rec)
{
    return WriteParam(QStringLiteral("Запись параметров настройки датчиков"), AREA_SENSORS, rec);
}

int CDeviceIO_RZK::ReadParamCont(_CONT_RZK04& rec)
{
    // The loop parameters share the register area of system A.
    return ReadParam(QStringLiteral("Чтение параметров контура"), AREA_SYSTEM_A, rec);
}

int CDeviceIO_RZK::WriteParamCont(const _CONT_RZK04& rec)
{
    return WriteParam(QStringLiteral("Запись параметров контура"), AREA_SYSTEM_A, rec);
}

int CDeviceIO_RZK::ReadParamPump(_PUMP_RZK04& rec)
{
    return ReadParam(QStringLiteral("Чтение параметров управления насосами"), AREA_PUMPS, rec);
}

int CDeviceIO_RZK::WriteParamPump(const _PUMP_RZK04& rec)
{
    return WriteParam(QStringLiteral("Запись параметров управления насосами"), AREA_PUMPS, rec);
}

int CDeviceIO_RZK::ReadParamWeek(_WEEK_RZK04& rec)
{
    return ReadParam(QStringLiteral("Чтение параметров недельной программы"), AREA_WEEK, rec);
}

int CDeviceIO_RZK::WriteParamWeek(const _WEEK_RZK04& rec)
{
    return WriteParam(QStringLiteral("Запись параметров недельной программы"), AREA_WEEK, rec);
}

int CDeviceIO_RZK::ReadParamSystem(int system, _SYSTEM_RZK05& rec)
{
    // The area of A or B is chosen by SystemArea, and the text by the same system value.
    return ReadParam(SystemText(kReadSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}

int CDeviceIO_RZK::ReadParamSystem(int system, _SYSTEM_RZK0432& rec)
{
    return ReadParam(SystemText(kReadSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}

int CDeviceIO_RZK::ReadParamSystem(int system, _SYSTEM_RZK1732& rec)
{
    return ReadParam(SystemText(kReadSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}

int CDeviceIO_RZK::WriteParamSystem(int system, const _SYSTEM_RZK05& rec)
{
    return WriteParam(SystemText(kWriteSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}

int CDeviceIO_RZK::WriteParamSystem(int system, const _SYSTEM_RZK0432& rec)
{
    return WriteParam(SystemText(kWriteSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}

int CDeviceIO_RZK::WriteParamSystem(int system, const _SYSTEM_RZK1732& rec)
{
    return WriteParam(SystemText(kWriteSystem, system), SystemArea(system, AREA_SYSTEM_A, AREA_SYSTEM_B), rec);
}
