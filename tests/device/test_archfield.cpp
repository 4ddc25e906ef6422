#include "device/archfield.h"

#include <gtest/gtest.h>

namespace {

QString U(const char16_t* s)
{
    return QString::fromUtf16(s);
}

struct Case
{
    int id;
    int32_t raw;
    const char16_t* text;
};

TEST(ArchField, EveryConversionOfTheCatalogue)
{
    const Case cases[] = {
        // 16-bit temperatures with their fault codes, never a unit
        {0, 2345, u"23.45"},
        {4, 0xFF6A, u"-1.50"},
        {11, -16384, u"обрыв"},
        {12, 0xA000, u"КЗ"},
        {3, -8192, u""},
        // times in tenths of a second, unsigned
        {7, 36000, u"3600.0"},
        {10, 0xFFFF, u"6553.5"},
        {34, 12, u"1.2"},
        {37, 0, u"0.0"},
        // state words
        {31, 0x0008, u"????"},
        {32, 0x2001, u"АВТК; ГВЫК"},
        {47, 0x2001, u"АВТК; ВЫКЛ"},
        {48, 0x0040, u"ОГРС"},
        {49, 0x8000, u"ВКЛН"},
        {50, 0x0040, u"????"},
        {31, 0, u""},
        // bytes as hex
        {5, 0x0A, u"0x0A"},
        {6, 0xFF, u"0xFF"},
        {17, 0, u"0x00"},
        {18, 0x1F, u"0x1F"},
        {19, 0x7B, u"0x7B"},
        {33, 0x3C, u"0x3C"},
        // pump control type, loop type, modes
        {13, 0, u"ВЫКЛ"},
        {13, 3, u"Н1/2"},
        {13, 5, u""},
        {14, 0, u"--"},
        {14, 5, u"НН"},
        {14, 9, u"??"},
        {15, 1, u"АВТО"},
        {15, 2, u""},
        {16, 3, u"НИЖЕ"},
        {16, 4, u""},
        // byte temperatures of kind 4 records: signed, -128 is an error
        {20, 0x80, u"ошибка"},
        {20, 0x10, u"80"},
        {28, 0xC0, u"0"},
        {26, 0xFF, u"63"},
        // archive pressures: 255 is an error
        {29, 255, u"ошибка"},
        {29, 57, u"0.57"},
        {30, 0, u"0.00"},
        // byte temperatures of kind 5 records: unsigned, 0 is an error
        {38, 0x50, u"16"},
        {38, 0, u"ошибка"},
        {46, 0xFF, u"191"},
        {41, 1, u"-63"},
        // outside the catalogue
        {51, 1, u"???"},
        {-1, 1, u"???"},
        {1000, 0, u"???"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatArchField(c.id, c.raw), U(c.text)) << "id " << c.id << " raw " << c.raw;
}

TEST(ArchField, HtIsWrittenInLatinLetters)
{
    const QString ht = FormatArchField(AF_PUMP_CTRL_TYPE, 4);
    EXPECT_EQ(ht, QStringLiteral("HT"));
    ASSERT_EQ(ht.size(), 2);
    EXPECT_EQ(ht[0].unicode(), 0x48);
    EXPECT_EQ(ht[1].unicode(), 0x54);
    // ... while the pump numbers use the Cyrillic En.
    EXPECT_EQ(FormatArchField(AF_PUMP_CTRL_TYPE, 1)[0].unicode(), 0x041D);
}

TEST(ArchField, ByteFieldsIgnoreBitsAboveTheirWidth)
{
    // Callers may hand over a sign-extended or widened value; only the field's own bits count.
    EXPECT_EQ(FormatArchField(AF_K4_TA, -128), U(u"ошибка"));
    EXPECT_EQ(FormatArchField(AF_K5_TA, 0x150), U(u"16"));
    EXPECT_EQ(FormatArchField(AF_EVENTS, 0x1234), QStringLiteral("0x34"));
    EXPECT_EQ(FormatArchField(AF_T1, 0x12345), U(u"90.29"));
}

}  // namespace
