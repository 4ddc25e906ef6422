/*
 * Builds a signed valve command and writes it to the valve register of system A or B. MoveFlap
 * first clamps the percentage to ±100. Depending on the model, it sends either that percentage or
 * that share of the full-stroke time, reading the regulation type and stroke time first where
 * needed. WriteMoveFlap sends the 16-bit result high byte first.
 */
#include "device/deviceio_rzk.h"

#include "device/archring.h"
#include "device/modeltable.h"

#include <algorithm>

int CDeviceIO_RZK::WriteMoveFlap(int system, int16_t value)
{
    const QString text = QStringLiteral("Установка для движения клапана ") +
                         (value < 0 ? QStringLiteral("вниз") : QStringLiteral("вверх"));
    const auto raw = static_cast<uint16_t>(value);
    // The value goes out as its two's-complement bits, high byte first: -5 becomes 0xFFFB, so the
    // bytes are FF FB.
    const char reg[2] = {static_cast<char>(raw >> 8), static_cast<char>(raw & 0xFF)};
    return WriteArea(text, SystemArea(system, AREA_FLAP_A, AREA_FLAP_B), QByteArray(reg, 2));
}

int CDeviceIO_RZK::MoveFlap(double percent, int system)
{
    percent = std::clamp(percent, -100.0, 100.0);
    double value = percent;
    bool byStroke = false;
    switch (m_type_dev) {
    case DEV_RZK17M_32: {
        uint8_t type = 0;
        if (!ReadTypeReg(system, type))
            return 0;
        // On this model the command is by stroke only when the regulation type is 0. A failed type
        // read stops the move before anything is written.
        byStroke = type == 0;
        break;
    }
    case DEV_RZK05M_03:
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
        byStroke = true;
        break;
    default:
        break;
    }
    if (byStroke) {
        // Models that move the valve by time: the share of the full-stroke time.
        uint16_t stroke = 0;
        if (!ReadTimeFullMove(system, stroke))
            return 0;
        // For example, a stroke of 120 and -25 % gives -30.
        value = stroke * percent / 100.0;
    }
    return WriteMoveFlap(system, FlapCommandValue(value));
}
