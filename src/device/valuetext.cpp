#include "device/valuetext.h"

#include <array>

namespace {

// Example: kind 1 (offset -64) turns raw 90 into 154, and kind 7 (offset 64) turns raw 90 into 26.
struct SValueKind
{
    float scale;
    int32_t offset;
    unsigned decimals;
    const char16_t* unit;
};

// The unit texts are Cyrillic: "°С" is the degree sign and a Cyrillic С.
constexpr std::array<SValueKind, VALUE_KIND_COUNT> kKinds{{
    {0.01f, 0, 2, u"°С"},
    {1.0f, -64, 0, u"°С"},
    {0.01f, 0, 2, u"В"},
    {0.001f, 0, 3, u"МПа"},
    {0.01f, 0, 2, u"МПа"},
    {0.1f, 0, 1, u"с"},
    {1.0f, 0, 0, u"ч"},
    {1.0f, 64, 0, u"°С"},
    {0.1f, 0, 1, u"%"},
}};

const SValueKind* Kind(int kind)
{
    return kind >= 0 && kind < VALUE_KIND_COUNT ? &kKinds[static_cast<size_t>(kind)] : nullptr;
}

// Code n selects entry n-1: code 1 gives 0.16 and code 7 gives 2.5.
constexpr std::array<double, 7> kPressureRanges{0.16, 0.25, 0.4, 0.6, 1.0, 1.6, 2.5};

}  // namespace

float RawToValue(int kind, int32_t raw)
{
    const SValueKind* k = Kind(kind);
    if (!k)
        return static_cast<float>(raw);
    // The subtraction is done in int32_t, then the product in float; kind 0 turns raw 2950 into
    // about 29.5.
    return static_cast<float>(raw - k->offset) * k->scale;
}

unsigned GetValueDecimals(int kind)
{
    const SValueKind* k = Kind(kind);
    return k ? k->decimals : 0;
}

QString GetValueUnit(int kind)
{
    const SValueKind* k = Kind(kind);
    return k ? QString::fromUtf16(k->unit) : QStringLiteral("????");
}

QString FormatValue(int kind, float value, bool withUnit)
{
    QString text = QString::asprintf("%.*f", static_cast<int>(GetValueDecimals(kind)), static_cast<double>(value));
    if (withUnit)
        text += u' ' + GetValueUnit(kind);
    return text;
}

QString FormatTemperature(int16_t raw, bool withUnit)
{
    if (raw > -8192)
        return FormatValue(VK_TEMP16, RawToValue(VK_TEMP16, raw), withUnit);
    switch (raw) {
    case -24576:
        return QStringLiteral(u"КЗ");
    case -16384:
        return QStringLiteral(u"обрыв");
    case -8192:
        // The code -8192 prints as empty text, while any other code below -8192 that is not listed
        // prints as an error.
        return QString();
    default:
        return QStringLiteral(u"ошибка");
    }
}

QString FormatPressure(uint16_t raw)
{
    // Bit 15 alone decides a broken line, whatever the other bits hold; otherwise raw 1234 prints
    // as "1.234 МПа".
    if (raw & 0x8000u)
        return QStringLiteral(u"обрыв");
    return FormatValue(VK_PRESSURE16, RawToValue(VK_PRESSURE16, raw), true);
}

double GetPressureRange(int code)
{
    if (code < 1 || code > static_cast<int>(kPressureRanges.size()))
        return 0.0;
    return kPressureRanges[static_cast<size_t>(code - 1)];
}
