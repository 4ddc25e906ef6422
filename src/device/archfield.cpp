/*
 * Turns a raw hourly archive value into text by field id. kConv maps each id to a conversion, and
 * FormatArchField narrows the raw value to a byte or 16 bits before applying it. Numeric kinds go
 * through RawToValue and FormatValue, state words through FormatStateWord, and small codes through
 * the text tables here.
 */
#include "device/archfield.h"

#include "device/valuetext.h"
#include "device/valuetextwords.h"

#include <array>

namespace {

// The uint8_t base keeps kConv compact; C_NONE is value 0 and is also what ids outside the table
// get.
enum EConv : uint8_t
{
    C_NONE,         // "???"
    C_TEMP16,       // signed 16-bit temperature with its fault codes
    C_TENTHS,       // unsigned 16-bit time in tenths of a second
    C_STATE_II,
    C_STATE_III,
    C_STATE_IV,
    C_HEX,          // byte as "0x%02X"
    C_PUMP_TYPE,
    C_LOOP_TYPE,
    C_PUMP_MODE,
    C_LOOP_MODE,
    C_TEMP8_SIGNED,
    C_PRESSURE8,
    C_TEMP8_UNSIGNED,
};

constexpr std::array<EConv, ARCH_FIELD_COUNT> kConv{{
    C_TEMP16, C_TEMP16, C_TEMP16, C_TEMP16, C_TEMP16,                        // 0..4
    C_HEX, C_HEX,                                                            // 5, 6
    C_TENTHS, C_TENTHS, C_TENTHS, C_TENTHS,                                  // 7..10
    C_TEMP16, C_TEMP16,                                                      // 11, 12
    C_PUMP_TYPE, C_LOOP_TYPE, C_PUMP_MODE, C_LOOP_MODE,                      // 13..16
    C_HEX, C_HEX, C_HEX,                                                     // 17..19
    C_TEMP8_SIGNED, C_TEMP8_SIGNED, C_TEMP8_SIGNED, C_TEMP8_SIGNED,          // 20..23
    C_TEMP8_SIGNED, C_TEMP8_SIGNED, C_TEMP8_SIGNED, C_TEMP8_SIGNED,          // 24..27
    C_TEMP8_SIGNED,                                                          // 28
    C_PRESSURE8, C_PRESSURE8,                                                // 29, 30
    C_STATE_III, C_STATE_III,                                                // 31, 32
    C_HEX,                                                                   // 33
    C_TENTHS, C_TENTHS, C_TENTHS, C_TENTHS,                                  // 34..37
    C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED,  // 38..41
    C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED, C_TEMP8_UNSIGNED,  // 42..45
    C_TEMP8_UNSIGNED,                                                        // 46
    C_STATE_II, C_STATE_II,                                                  // 47, 48
    C_STATE_IV, C_STATE_IV,                                                  // 49, 50
}};

// "HT" of the pump control type is written in Latin letters; the others are Cyrillic.
constexpr std::array<const char16_t*, 5> kPumpCtrlTypes{u"ВЫКЛ", u"Н1", u"Н2", u"Н1/2", u"HT"};
constexpr std::array<const char16_t*, 6> kLoopTypes{u"--", u"СО", u"ГВ", u"ТП", u"ПП", u"НН"};
constexpr std::array<const char16_t*, 2> kPumpModes{u"СТОП", u"АВТО"};
constexpr std::array<const char16_t*, 4> kLoopModes{u"СТОП", u"АВТО", u"НОРМ", u"НИЖЕ"};

// Example: Pick(kLoopTypes, 3, x) gives "ТП"; code 6 or higher gives x.
template <size_t N>
QString Pick(const std::array<const char16_t*, N>& texts, uint8_t code, const QString& other)
{
    return code < N ? QString::fromUtf16(texts[code]) : other;
}

QString Error()
{
    return QStringLiteral(u"ошибка");
}

// The shared path for numeric kinds: the raw number becomes the kind's value, which is then
// formatted as text.
QString ByKind(int kind, int32_t raw)
{
    return FormatValue(kind, RawToValue(kind, raw), false);
}

}  // namespace

QString FormatArchField(int id, int32_t raw)
{
    const EConv conv = id >= 0 && id < ARCH_FIELD_COUNT ? kConv[static_cast<size_t>(id)] : C_NONE;
    // Both narrowings are taken up front and each case uses only its own width: raw 0x1234 gives
    // u8 0x34 and u16 0x1234.
    const auto u8 = static_cast<uint8_t>(raw);
    const auto u16 = static_cast<uint16_t>(raw);
    switch (conv) {
    case C_TEMP16:
        // The 16 bits are reinterpreted as signed, so raw 0xFFF6 becomes -10.
        return FormatTemperature(static_cast<int16_t>(u16), false);
    case C_TENTHS:
        return ByKind(VK_TIME_TENTHS, u16);
    case C_STATE_II:
        return FormatStateWord(STATE_VOCAB_II, u16);
    case C_STATE_III:
        return FormatStateWord(STATE_VOCAB_III, u16);
    case C_STATE_IV:
        return FormatStateWord(STATE_VOCAB_IV, u16);
    case C_HEX:
        return QString::asprintf("0x%02X", static_cast<unsigned>(u8));
    case C_PUMP_TYPE:
        return Pick(kPumpCtrlTypes, u8, QString());
    case C_LOOP_TYPE:
        return Pick(kLoopTypes, u8, QStringLiteral("??"));
    case C_PUMP_MODE:
        return Pick(kPumpModes, u8, QString());
    case C_LOOP_MODE:
        return Pick(kLoopModes, u8, QString());
    case C_TEMP8_SIGNED: {
        const auto s8 = static_cast<int8_t>(u8);
        // Signed byte -128 (raw 0x80) shows as "ошибка" instead of a temperature.
        return s8 == -128 ? Error() : ByKind(VK_TEMP8_SIGNED, s8);
    }
    case C_PRESSURE8:
        // For pressures, raw 255 shows as "ошибка"; for unsigned temperatures, raw 0 does.
        return u8 == 255 ? Error() : ByKind(VK_PRESSURE8, u8);
    case C_TEMP8_UNSIGNED:
        return u8 == 0 ? Error() : ByKind(VK_TEMP8_UNSIGNED, u8);
    case C_NONE:
        break;
    }
    return QStringLiteral("???");
}
