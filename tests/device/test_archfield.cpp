#include "device/archfield.h"
#include "device/archfieldcatalog.h"
#include "device/rzkdataitem.h"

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

namespace {

TEST(ArchCatalogue, NamesHeadersAndUnits)
{
    struct Case
    {
        int id;
        const char16_t* name;
        const char16_t* title;
    };
    const Case cases[] = {
        {0, u"Средняя задающая температура", u"Tзд, °С"},
        {5, u"Cобытия", u"Cобытия"},
        {7, u"Время работы реле K1", u"Траб1, с"},
        {11, u"Максимальное отклонение в течении часа", u"макс(T1-Tзд), °С"},
        {19, u"Контрольная сумма", u"Crc"},
        {21, u"Задающая температура системы B", u"TB, °С"},
        {29, u"Усреднённое измеренное давление по входу I1", u"P1, МПа"},
        {33, u"Аппаратные события", u"События"},
        {37, u"Наработка насоса Н4", u"Н4, с"},
        {38, u"Задающая температура системы A", u"TA, °С"},
        {46, u"Температура кристалла", u"Tcpu, °С"},
        {49, u"Режим работы контура A", u"Режим A"},
        {50, u"Режим работы контура B", u"Режим B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetArchFieldName(c.id), U(c.name)) << c.id;
        EXPECT_EQ(GetArchColumnTitle(c.id), U(c.title)) << c.id;
    }
    EXPECT_TRUE(GetArchFieldName(51).isEmpty());
    EXPECT_TRUE(GetArchColumnTitle(-1).isEmpty());
    // Ids that exist twice share their texts and differ only in conversion.
    for (int id = 38; id <= 46; ++id) {
        EXPECT_EQ(GetArchFieldName(id), GetArchFieldName(id - 18)) << id;
        EXPECT_EQ(GetArchColumnTitle(id), GetArchColumnTitle(id - 18)) << id;
    }
}

TEST(ArchCatalogue, LookAlikeLettersAreKeptApart)
{
    EXPECT_EQ(GetArchFieldHeader(5)[0].unicode(), u'C');         // Latin C
    EXPECT_EQ(GetArchFieldHeader(33)[0].unicode(), 0x0421);      // Cyrillic С
    EXPECT_EQ(GetArchFieldHeader(0)[0].unicode(), u'T');         // Latin T
    EXPECT_EQ(GetArchFieldHeader(7)[0].unicode(), 0x0422);       // Cyrillic Т
    EXPECT_EQ(GetArchFieldHeader(34)[0].unicode(), 0x041D);      // Cyrillic Н
    EXPECT_EQ(GetArchFieldName(9).back(), QChar(u'1'));
    EXPECT_TRUE(GetArchFieldName(9).contains(QStringLiteral("H1")));  // Latin H of the relay
}

TEST(ArchCatalogue, ColumnsPerModel)
{
    const size_t counts[] = {0, 20, 20, 16, 20, 20, 20, 10, 0};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(GetArchColumns(t).size(), counts[t]) << t;
    auto ids = [](int t) {
        std::vector<int> v;
        for (const SArchColumn& c : GetArchColumns(t))
            v.push_back(c.id);
        return v;
    };
    EXPECT_EQ(ids(4), (std::vector<int>{49, 29, 38, 40, 41, 42, 43, 50, 30, 39, 44, 45, 17, 18, 33, 34, 35, 36, 37, 46}));
    EXPECT_EQ(ids(7), (std::vector<int>{47, 34, 35, 48, 36, 37, 17, 18, 33, 46}));
    EXPECT_EQ(ids(5), ids(4));
    EXPECT_EQ(ids(6), ids(1));
    // Models 2, 4 and 5 read the same record bytes in the same column order.
    const auto c2 = GetArchColumns(2);
    const auto c4 = GetArchColumns(4);
    for (size_t i = 0; i < c2.size(); ++i) {
        EXPECT_EQ(c2[i].offset, c4[i].offset) << i;
        EXPECT_EQ(c2[i].raw, c4[i].raw) << i;
    }
}

TEST(ArchCatalogue, CellsOfARecord)
{
    // A kind 3 record: T0 = 23.45 °С, relay K1 12.5 s, pump type "HT" / loop type "ГВ",
    // pump mode "АВТО" / loop mode "НИЖЕ", inputs 0x0A / outputs 0x03, check byte 0.
    std::vector<uint8_t> rec(ARCH_REC_SIZE, 0);
    rec[4] = 0x29, rec[5] = 0x09;
    rec[16] = 125;
    rec[28] = 0x24;
    rec[29] = 0x31;
    rec[30] = 0x3A;
    const auto cols = GetArchColumns(1);
    const char16_t* expected[] = {u"23.45", u"0.00", u"0.00", u"0.00", u"0.00", u"0x00", u"0x00", u"12.5", u"0.0",
                                  u"0.0",   u"0.0",  u"0.00", u"0.00", u"HT",   u"ГВ",   u"АВТО", u"НИЖЕ", u"0x0A",
                                  u"0x03",  u"0x00"};
    ASSERT_EQ(cols.size(), std::size(expected));
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(FormatArchColumn(cols[i], rec), U(expected[i])) << "column " << i + 1;

    // A kind 5 record of model 3: TA byte 0x50 is 16 °С, mode A word 0x4001 is "АВТК; ОТКЛ".
    std::vector<uint8_t> rec5(ARCH_REC_SIZE, 0);
    rec5[4] = 0x50;
    rec5[24] = 0x01, rec5[25] = 0x40;
    const auto cols3 = GetArchColumns(3);
    EXPECT_EQ(FormatArchColumn(cols3[0], rec5), U(u"АВТК; ОТКЛ"));
    EXPECT_EQ(FormatArchColumn(cols3[1], rec5), U(u"16"));
    EXPECT_EQ(FormatArchColumn(cols3[2], rec5), U(u"ошибка"));
    CRZKDataItem item;
    ASSERT_EQ(item.SetBlock(5, rec5.data(), rec5.size()), 0);
    EXPECT_EQ(FormatArchColumn(cols3[0], item), U(u"АВТК; ОТКЛ"));
    EXPECT_EQ(FormatArchColumn(cols3[1], item), U(u"16"));

    // A short record reads as zeros rather than past its end.
    const std::vector<uint8_t> shortRec(25, 0xFF);
    EXPECT_EQ(GetArchColumnRaw(cols3[0], shortRec), 0);
    EXPECT_EQ(GetArchColumnRaw(cols3[1], shortRec), 0xFF);
}

}  // namespace
