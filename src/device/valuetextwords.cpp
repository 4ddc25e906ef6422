#include "device/valuetextwords.h"

#include "device/modeltable.h"

#include <array>
#include <bit>

namespace {

using Words16 = std::array<const char16_t*, 16>;

// nullptr marks a bit without a meaning.
constexpr std::array<Words16, STATE_VOCAB_COUNT> kStateNames{{
    // I: models 1, 6
    {u"НИЖЕ", u"ГВЫК", u"РОГР", u"АВАР", u"РЗРВ", u"СТОП", u"СУХХ", u"ДАТЧ", u"СТРТ", u"КСТП", u"НСТП",
     u"АВТК", u"АВТН", u"НАСТ", nullptr, nullptr},
    // II: models 3, 7
    {u"АВТК", u"НИЖЕ", u"РОГР", nullptr, u"ДАТЧ", u"ТЕМП", u"ОГРС", nullptr, u"АВТН", u"СУХХ", u"РЗРВ",
     u"НВЫК", u"ДАВЛ", u"ВЫКЛ", u"ОТКЛ", u"ВКЛН"},
    // III: model 2
    {u"АВТК", u"НИЖЕ", u"РОГР", nullptr, u"ДАТЧ", u"ТЕМП", nullptr, nullptr, u"АВТН", u"СУХХ", u"РЗРВ",
     u"НВЫК", u"ДАВЛ", u"ГВЫК", u"ОТКЛ", nullptr},
    // IV: models 4, 5
    {u"АВТК", u"НИЖЕ", u"РОГР", nullptr, u"ДАТЧ", u"ТЕМП", nullptr, nullptr, u"АВТН", u"СУХХ", u"РЗРВ",
     u"НВЫК", u"ДАВЛ", u"ГВЫК", u"ОТКЛ", u"ВКЛН"},
}};

// Mind the system letters of the two-system texts: bits 5, 6, 8 and 9 write A and B in Latin
// letters, bits 10 and 11 write В in Cyrillic. Users search reports for these exact texts.
constexpr std::array<Words16, 2> kErrorTexts{{
    {u"Отказ критическая неисправность", u"Ошибка памяти", u"Ошибка часов", u"Отказ нужного термодатчика",
     u"Режим аварии", u"Сухой ход по насосам", u"Остановка резервного насоса", u"Ошибка архива",
     u"Низкое питание", u"Неисправность входов", u"Ошибка блока идентификации", u"Ошибка блока связи",
     u"Ошибка блока настроек контура", u"Ошибка блока настроек насоса",
     u"Ошибка блока настроек недельной программы", u"Ошибка блока настроек датчиков"},
    {u"Низкое питание", u"Отказ платы сопряжения", u"Резерв 1", u"Отказ блока данных настроек связи",
     u"Отказ блока данных настроек датчиков", u"Отказ блока данных настроек системы A",
     u"Отказ блока данных настроек системы B", u"Резерв 2", u"Авария в контуре A", u"Авария насосов A",
     u"Авария в контуре В", u"Авария насосов В", u"Резерв 31", u"Резерв 32", u"Резерв 33", u"Резерв 34"},
}};

// Bit number of a single-bit value within 16 bits, or -1.
int SingleBit(uint32_t bitValue)
{
    // Accepts only one set bit within the low 16: 0x0020 gives 5, while 0x0030, 0 and 0x10000 give
    // -1.
    if (bitValue == 0 || bitValue > 0x8000u || !std::has_single_bit(bitValue))
        return -1;
    return std::countr_zero(bitValue);
}

}  // namespace

int GetStateVocabulary(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return STATE_VOCAB_I;
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        return STATE_VOCAB_II;
    case DEV_RZK05M_03:
        return STATE_VOCAB_III;
    case DEV_RZK05M_32:
    case DEV_RZK17M_32:
        return STATE_VOCAB_IV;
    default:
        return -1;
    }
}

int GetErrorFamily(int type_dev)
{
    if (IsSingleLoopModel(type_dev))
        return ERR_FAMILY_SINGLE_LOOP;
    if (IsTwoSystemModel(type_dev))
        return ERR_FAMILY_TWO_SYSTEM;
    return -1;
}

QString GetStateFlagName(int vocabulary, uint32_t bitValue)
{
    if (bitValue == 0)
        return QString();
    const int bit = SingleBit(bitValue);
    if (bit < 0 || vocabulary < 0 || vocabulary >= STATE_VOCAB_COUNT)
        return QStringLiteral("????");
    const char16_t* name = kStateNames[static_cast<size_t>(vocabulary)][static_cast<size_t>(bit)];
    return name ? QString::fromUtf16(name) : QStringLiteral("????");
}

QString FormatStateWord(int vocabulary, uint16_t word)
{
    QStringList names;
    // Names are joined from the lowest bit up; bits 0 and 2 set give the bit-0 name, "; ", then
    // the bit-2 name.
    for (int bit = 0; bit < 16; ++bit) {
        if (word & (1u << bit))
            names << GetStateFlagName(vocabulary, 1u << bit);
    }
    return names.join(QStringLiteral("; "));
}

QString GetErrorFlagText(int family, uint32_t bitValue)
{
    const int bit = SingleBit(bitValue);
    // An invalid family or a value that is not a single bit gives empty text.
    if (bit < 0 || family < 0 || family >= static_cast<int>(kErrorTexts.size()))
        return QString();
    return QString::fromUtf16(kErrorTexts[static_cast<size_t>(family)][static_cast<size_t>(bit)]);
}

QStringList ListErrorTexts(int type_dev, uint16_t word)
{
    QStringList texts;
    const int family = GetErrorFamily(type_dev);
    // Without a family no bit can be named, so a zero word gives an empty list and any other word
    // gives one marker.
    if (family < 0) {
        if (word != 0)
            texts << QStringLiteral("?????");
        return texts;
    }
    // Every bit of both error rows has a text, so the list holds one entry per set bit, lowest bit
    // first.
    for (int bit = 0; bit < 16; ++bit) {
        if (word & (1u << bit))
            texts << GetErrorFlagText(family, 1u << bit);
    }
    return texts;
}
