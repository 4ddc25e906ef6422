#include "device/valuetext.h"
#include "device/valuetextwords.h"

#include <gtest/gtest.h>

namespace {

// Builds a QString from a UTF-16 literal, so the Cyrillic expectations can be written as they
// read.
QString U(const char16_t* s)
{
    return QString::fromUtf16(s);
}

TEST(ValueText, KindsConvertFormatAndCarryTheirUnit)
{
    struct Case
    {
        int kind;
        int32_t raw;
        const char* plain;
        const char16_t* withUnit;
    };
    // The cases fix each kind's scaling. VK_TEMP16 and VK_VOLTAGE divide by 100 (2345 → 23.45),
    // VK_PRESSURE16 divides by 1000, VK_PRESSURE8 by 100, and the tenths kinds by 10. VK_HOURS
    // stays whole. The signed 8-bit temperature fits an offset of +64 (16 → 80, -64 → 0), and the
    // unsigned one fits -64 (80 → 16, 1 → -63).
    const Case cases[] = {
        {VK_TEMP16, 2345, "23.45", u"23.45 °С"},
        {VK_TEMP16, -150, "-1.50", u"-1.50 °С"},
        {VK_TEMP8_SIGNED, 16, "80", u"80 °С"},
        {VK_TEMP8_SIGNED, -64, "0", u"0 °С"},
        {VK_VOLTAGE, 362, "3.62", u"3.62 В"},
        {VK_PRESSURE16, 1234, "1.234", u"1.234 МПа"},
        {VK_PRESSURE8, 57, "0.57", u"0.57 МПа"},
        {VK_TIME_TENTHS, 36000, "3600.0", u"3600.0 с"},
        {VK_TIME_TENTHS, 65535, "6553.5", u"6553.5 с"},
        {VK_HOURS, 123456, "123456", u"123456 ч"},
        {VK_TEMP8_UNSIGNED, 80, "16", u"16 °С"},
        {VK_TEMP8_UNSIGNED, 1, "-63", u"-63 °С"},
        {VK_PERCENT_TENTHS, 1000, "100.0", u"100.0 %"},
        {VK_PERCENT_TENTHS, 5, "0.5", u"0.5 %"},
    };
    for (const Case& c : cases) {
        const float v = RawToValue(c.kind, c.raw);
        // Both forms come from the same converted value; the unit form is the plain text, a space,
        // then the unit.
        EXPECT_EQ(FormatValue(c.kind, v, false), QString::fromLatin1(c.plain)) << c.kind << ' ' << c.raw;
        EXPECT_EQ(FormatValue(c.kind, v, true), U(c.withUnit)) << c.kind << ' ' << c.raw;
    }
}

TEST(ValueText, ArithmeticIsSinglePrecision)
{
    // 0.01 in single precision times 2345 is not the double 23.45.
    EXPECT_EQ(RawToValue(VK_TEMP16, 2345), 2345.0f * 0.01f);
    EXPECT_NE(static_cast<double>(RawToValue(VK_TEMP16, 2345)), 23.45);
}

TEST(ValueText, UnitsAreCyrillicAndUnknownKindsAreMarked)
{
    // "°С" is the degree sign and a Cyrillic Es, not a Latin C.
    const QString deg = GetValueUnit(VK_TEMP16);
    ASSERT_EQ(deg.size(), 2);
    EXPECT_EQ(deg[0].unicode(), 0x00B0);
    EXPECT_EQ(deg[1].unicode(), 0x0421);
    EXPECT_EQ(GetValueUnit(VK_TEMP8_UNSIGNED), deg);
    EXPECT_EQ(GetValueUnit(VK_HOURS), U(u"ч"));
    EXPECT_EQ(GetValueUnit(9), QStringLiteral("????"));
    EXPECT_EQ(GetValueUnit(-1), QStringLiteral("????"));
    EXPECT_EQ(FormatValue(9, 12.0f, true), QStringLiteral("12 ????"));
}

TEST(ValueText, TemperatureFaultCodes)
{
    struct Case
    {
        int16_t raw;
        const char16_t* text;
    };
    // -8191 is the lowest plain reading. -8192 prints as empty text, and -16384 and -24576 print
    // fixed fault words. Any other value below -8191, including -8193 and -32768, prints "ошибка".
    const Case cases[] = {
        {2345, u"23.45"}, {-150, u"-1.50"}, {-8191, u"-81.91"}, {-8192, u""},     {-16384, u"обрыв"},
        {-24576, u"КЗ"},  {-30000, u"ошибка"}, {-8193, u"ошибка"}, {-32768, u"ошибка"}, {0, u"0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTemperature(c.raw, false), U(c.text)) << c.raw;
    EXPECT_EQ(FormatTemperature(2345, true), U(u"23.45 °С"));
    // The fault texts never get a unit.
    EXPECT_EQ(FormatTemperature(-16384, true), U(u"обрыв"));
    // -8192 gives a null string even when the unit is requested, not a lone unit.
    EXPECT_EQ(FormatTemperature(-8192, true), QString());
}

TEST(ValueText, PressureBreakIsBit15)
{
    // With bit 15 clear, the low 15 bits are thousandths of MPa, so 0x7FFF gives 32.767. With bit
    // 15 set, the other bits (as in 0x84D2) do not change the break text.
    EXPECT_EQ(FormatPressure(1234), U(u"1.234 МПа"));
    EXPECT_EQ(FormatPressure(0), U(u"0.000 МПа"));
    EXPECT_EQ(FormatPressure(0x7FFF), U(u"32.767 МПа"));
    EXPECT_EQ(FormatPressure(0x8000), U(u"обрыв"));
    EXPECT_EQ(FormatPressure(0x84D2), U(u"обрыв"));
}

TEST(ValueText, PressureRanges)
{
    // Codes 1 to 7 map to ascending full-scale values, while codes 0, 8 and -1 all give 0.
    const double expected[] = {0, 0.16, 0.25, 0.4, 0.6, 1.0, 1.6, 2.5, 0};
    for (int code = 0; code <= 8; ++code)
        EXPECT_DOUBLE_EQ(GetPressureRange(code), expected[code]) << code;
    EXPECT_DOUBLE_EQ(GetPressureRange(-1), 0);
}

TEST(StateWords, VocabularyOfEachModel)
{
    // Indexed by model type. Types 0 and 8 have no vocabulary (-1). Types 1 and 6 share I, types 3
    // and 7 share II, and types 4 and 5 share IV.
    const int expected[] = {-1, STATE_VOCAB_I, STATE_VOCAB_III, STATE_VOCAB_II, STATE_VOCAB_IV,
                            STATE_VOCAB_IV, STATE_VOCAB_I, STATE_VOCAB_II, -1};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(GetStateVocabulary(t), expected[t]) << t;
}

TEST(StateWords, EveryBitOfEveryVocabulary)
{
    // Columns I..IV as the regulators define them; "????" where a bit has no meaning.
    const char16_t* table[16][4] = {
        {u"НИЖЕ", u"АВТК", u"АВТК", u"АВТК"}, {u"ГВЫК", u"НИЖЕ", u"НИЖЕ", u"НИЖЕ"},
        {u"РОГР", u"РОГР", u"РОГР", u"РОГР"}, {u"АВАР", u"????", u"????", u"????"},
        {u"РЗРВ", u"ДАТЧ", u"ДАТЧ", u"ДАТЧ"}, {u"СТОП", u"ТЕМП", u"ТЕМП", u"ТЕМП"},
        {u"СУХХ", u"ОГРС", u"????", u"????"}, {u"ДАТЧ", u"????", u"????", u"????"},
        {u"СТРТ", u"АВТН", u"АВТН", u"АВТН"}, {u"КСТП", u"СУХХ", u"СУХХ", u"СУХХ"},
        {u"НСТП", u"РЗРВ", u"РЗРВ", u"РЗРВ"}, {u"АВТК", u"НВЫК", u"НВЫК", u"НВЫК"},
        {u"АВТН", u"ДАВЛ", u"ДАВЛ", u"ДАВЛ"}, {u"НАСТ", u"ВЫКЛ", u"ГВЫК", u"ГВЫК"},
        {u"????", u"ОТКЛ", u"ОТКЛ", u"ОТКЛ"}, {u"????", u"ВКЛН", u"????", u"ВКЛН"},
    };
    for (int bit = 0; bit < 16; ++bit) {
        for (int v = 0; v < STATE_VOCAB_COUNT; ++v) {
            // A word with one set bit must format exactly like that bit's flag name, with nothing
            // added around it.
            EXPECT_EQ(GetStateFlagName(v, 1u << bit), U(table[bit][v])) << bit << ' ' << v;
            EXPECT_EQ(FormatStateWord(v, static_cast<uint16_t>(1u << bit)), U(table[bit][v]));
        }
    }
}

TEST(StateWords, FlagNameOfNoBitOrSeveralBits)
{
    EXPECT_EQ(GetStateFlagName(STATE_VOCAB_I, 0), QString());
    EXPECT_EQ(GetStateFlagName(STATE_VOCAB_I, 3), QStringLiteral("????"));
    EXPECT_EQ(GetStateFlagName(STATE_VOCAB_I, 0x10000), QStringLiteral("????"));
    EXPECT_EQ(GetStateFlagName(7, 1), QStringLiteral("????"));
}

TEST(StateWords, WordsJoinSetBitsFromBitZero)
{
    EXPECT_EQ(FormatStateWord(STATE_VOCAB_I, 0x0005), U(u"НИЖЕ; РОГР"));
    EXPECT_EQ(FormatStateWord(STATE_VOCAB_III, 0x0008), QStringLiteral("????"));
    EXPECT_EQ(FormatStateWord(STATE_VOCAB_IV, 0), QString());
    EXPECT_EQ(FormatStateWord(STATE_VOCAB_II, 0xA001), U(u"АВТК; ВЫКЛ; ВКЛН"));
    EXPECT_EQ(FormatStateWord(STATE_VOCAB_III, 0x8088), U(u"????; ????; ????"));
}

TEST(ErrorWords, BothFamiliesBitByBit)
{
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_SINGLE_LOOP, 1), U(u"Отказ критическая неисправность"));
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_SINGLE_LOOP, 0x100), U(u"Низкое питание"));
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_SINGLE_LOOP, 0x8000), U(u"Ошибка блока настроек датчиков"));
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_TWO_SYSTEM, 1), U(u"Низкое питание"));
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_TWO_SYSTEM, 0x8000), U(u"Резерв 34"));
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_TWO_SYSTEM, 0), QString());
    EXPECT_EQ(GetErrorFlagText(ERR_FAMILY_TWO_SYSTEM, 3), QString());
    EXPECT_EQ(GetErrorFlagText(2, 1), QString());
}

TEST(ErrorWords, SystemLettersAreLatinForAAndBButCyrillicInTheLoopAlarmsOfB)
{
    struct Case
    {
        uint32_t bit;
        char16_t letter;
    };
    // Bits 0x20, 0x40, 0x100 and 0x200 end in a Latin letter, while 0x400 and 0x800 end in
    // Cyrillic U+0412, so texts that look alike still compare unequal.
    const Case cases[] = {{0x20, u'A'}, {0x40, u'B'}, {0x100, u'A'}, {0x200, u'A'}, {0x400, u'\u0412'},
                          {0x800, u'\u0412'}};
    for (const Case& c : cases) {
        const QString text = GetErrorFlagText(ERR_FAMILY_TWO_SYSTEM, c.bit);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text.back().unicode(), c.letter) << c.bit;
    }
}

TEST(ErrorWords, ListPerModel)
{
    EXPECT_EQ(ListErrorTexts(2, 0x0101), (QStringList{U(u"Низкое питание"), U(u"Авария в контуре A")}));
    EXPECT_EQ(ListErrorTexts(6, 0x0101), (QStringList{U(u"Отказ критическая неисправность"), U(u"Низкое питание")}));
    EXPECT_EQ(ListErrorTexts(7, 0x0C00), (QStringList{U(u"Авария в контуре В"), U(u"Авария насосов В")}));
    EXPECT_TRUE(ListErrorTexts(1, 0).isEmpty());
    EXPECT_EQ(ListErrorTexts(0, 0x0040), QStringList{QStringLiteral("?????")});
    EXPECT_EQ(ListErrorTexts(8, 0xFFFF), QStringList{QStringLiteral("?????")});
    EXPECT_TRUE(ListErrorTexts(0, 0).isEmpty());
    // Type 5 lists one text per set bit, so 0xFFFF yields 16 entries.
    EXPECT_EQ(ListErrorTexts(5, 0xFFFF).size(), 16);
}

}  // namespace
