#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/sensorgroupfields.h"
#include "device/wireconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

const int kSensModels[] = {2, 3, 4, 5, 6, 7};

QByteArray Noise(int size, std::mt19937& rng)
{
    QByteArray b(size, '\0');
    for (auto& byte : b)
        byte = static_cast<char>(rng());
    return b;
}

QByteArray WithU16(QByteArray b, int offset, uint16_t v)
{
    PutHostU16(reinterpret_cast<uint8_t*>(b.data()) + offset, v);
    return b;
}

QString Text(int model, int control, const QByteArray& block)
{
    const SSysField* f = FindSensField(model, control);
    if (!f)
        return QStringLiteral("<no field>");
    const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
    return FormatPageFieldCode(model, *f, ReadFieldCode(*f, bytes));
}

}  // namespace

// The sensor tables and the comparison must name the same bytes: a block filled into page values
// and built back compares equal, a change of any compared byte survives the trip, and a change of
// a byte no field names is no change at all.
TEST(SensGroupFields, FillAndBuildKeepEveryComparedByte)
{
    std::mt19937 rng(11);
    for (int model : kSensModels) {
        const SSensGroupLayout* layout = GetSensGroupLayout(model);
        ASSERT_NE(layout, nullptr) << model;
        EXPECT_EQ(static_cast<unsigned>(layout->size), GetSensBlockSize(model)) << model;
        for (int round = 0; round < 40; ++round) {
            const QByteArray block = Noise(layout->size, rng);
            CSysFieldValues values;
            ASSERT_TRUE(FillSensGroupFields(model, block, values));
            const QByteArray built = BuildSensGroupBlock(model, values, block);
            ASSERT_EQ(built.size(), layout->size);
            EXPECT_FALSE(SensGroupsDiffer(model, block, built)) << model << " " << block.toHex().toStdString();
            // The time of writing of a built block is 0.
            EXPECT_EQ(HostU32(ByteData(built) + layout->timeOffset), 0u) << model;

            for (int at = 0; at < layout->size; ++at) {
                QByteArray changed = block;
                changed[at] = static_cast<char>(changed[at] ^ 0x01);
                CSysFieldValues changedValues;
                ASSERT_TRUE(FillSensGroupFields(model, changed, changedValues));
                const bool compared = SensGroupsDiffer(model, block, changed);
                EXPECT_EQ(SensGroupsDiffer(model, block, BuildSensGroupBlock(model, changedValues, changed)), compared)
                    << "model " << model << " byte " << at;
            }
        }
    }
}

// What each model's comparison looks at: the fields of its page (and on model 6 every one of
// the 32 settings bytes), never the time of writing or a byte no field names.
TEST(SensGroupFields, ComparisonLooksAtThePageFields)
{
    struct Case
    {
        int model;
        int byte;
        uint8_t mask;
        bool differs;
    };
    const Case cases[] = {
        {2, 0, 0xFF, false},  {2, 5, 0x20, true},  {2, 5, 0x40, false}, {2, 7, 0x01, true},
        {2, 9, 0x01, true},   {2, 11, 0x04, true}, {2, 12, 0xFF, false}, {2, 27, 0x80, true},
        {3, 4, 0x01, true},   {3, 5, 0x01, true},  {3, 7, 0x01, true},   {3, 9, 0xFF, false},
        {3, 15, 0x01, true},  {3, 5 + 0, 0x80, true},
        {4, 8, 0x02, true},   {4, 9, 0x80, true},  {4, 11, 0x01, true},  {4, 13, 0xFF, false},
        {5, 28, 0x01, true},  {5, 29, 0x80, true}, {5, 2, 0xFF, false},
        {6, 0, 0x01, true},   {6, 31, 0x80, true}, {6, 32, 0xFF, false}, {6, 39, 0xFF, false},
        {7, 16, 0x01, true},  {7, 6, 0xFF, false},
    };
    for (const Case& c : cases) {
        const QByteArray a(GetSensGroupLayout(c.model)->size, '\0');
        QByteArray b = a;
        b[c.byte] = static_cast<char>(c.mask);
        EXPECT_EQ(SensGroupsDiffer(c.model, a, b), c.differs) << "model " << c.model << " byte " << c.byte;
    }
    // Model 6 keeps the comparison of its record: any of bytes 0..31.
    for (int at = 0; at < 40; ++at) {
        QByteArray a(40, '\0');
        QByteArray b = a;
        b[at] = 1;
        _SENS_RZK04P ra;
        _SENS_RZK04P rb;
        ASSERT_TRUE(ra.FromHost(a));
        ASSERT_TRUE(rb.FromHost(b));
        EXPECT_EQ(SensGroupsDiffer(6, a, b), ParamDiffers(ra, rb)) << at;
    }
    EXPECT_TRUE(SensGroupsDiffer(2, QByteArray(28, '\0'), QByteArray(27, '\0')));
    EXPECT_TRUE(SensGroupsDiffer(1, QByteArray(16, '\0'), QByteArray(16, '\0')));
}

// Each field where its page shows it: the texts of a block with known contents.
TEST(SensGroupFields, FieldsReadFromTheirPlaces)
{
    QByteArray m2(28, '\0');
    m2[5] = 0x05;  // D1 and D3 close
    m2[7] = 1;
    m2[9] = 5;
    m2[11] = 7;
    m2 = WithU16(m2, 16, static_cast<uint16_t>(-150));
    m2 = WithU16(m2, 26, 990);
    EXPECT_EQ(Text(2, 1209, m2), QStringLiteral("Замыкание"));
    EXPECT_EQ(Text(2, 1210, m2), QStringLiteral("Размыкание"));
    EXPECT_EQ(Text(2, 1211, m2), QStringLiteral("Замыкание"));
    EXPECT_EQ(Text(2, 1200, m2), QStringLiteral("Pt500"));
    EXPECT_EQ(Text(2, 1207, m2), QStringLiteral("1,0 МПа"));
    EXPECT_EQ(Text(2, 1208, m2), QStringLiteral("2,5 МПа"));
    EXPECT_EQ(Text(2, 1201, m2), QStringLiteral("-1.50"));
    EXPECT_EQ(Text(2, 1206, m2), QStringLiteral("9.90"));

    QByteArray m5(30, '\0');
    m5 = WithU16(m5, 4, 3);
    m5[7] = 0x20;
    m5 = WithU16(m5, 8, 5);
    m5[15] = 1;
    m5 = WithU16(m5, 28, static_cast<uint16_t>(-10));
    EXPECT_EQ(Text(5, 1265, m5), QStringLiteral("3"));
    EXPECT_EQ(Text(5, 1214, m5), QStringLiteral("Замыкание"));
    EXPECT_EQ(Text(5, 1207, m5), QStringLiteral("1,0 МПа"));
    EXPECT_EQ(Text(5, 1200, m5), QStringLiteral("Pt500"));
    EXPECT_EQ(Text(5, 1266, m5), QStringLiteral("-10"));
    EXPECT_EQ(FindSensField(4, 1266), nullptr);
    EXPECT_EQ(FindSensField(3, 1207), nullptr);  // no pressure sensors on types 3 and 7

    QByteArray m6(40, '\0');
    m6[3] = static_cast<char>(-15);
    m6[7] = 99;
    EXPECT_EQ(Text(6, 1202, m6), QStringLiteral("-1.5"));
    EXPECT_EQ(Text(6, 1204, m6), QStringLiteral("9.9"));
}

TEST(SensGroupFields, BuildSetsBitsAndKeepsModel6SettingsBytes)
{
    CSysFieldValues values;
    values.Set(SYS_PAGE_SENSORS, 1209, 1);
    values.Set(SYS_PAGE_SENSORS, 1214, 1);
    values.Set(SYS_PAGE_SENSORS, 1265, 1);  // item "2"
    EXPECT_EQ(static_cast<uint8_t>(BuildSensGroupBlock(3, values, {})[7]), 0x21);
    EXPECT_EQ(HostU16(ByteData(BuildSensGroupBlock(3, values, {})) + 4), 2);

    QByteArray lastRead(40, '\x33');
    CSysFieldValues m6;
    m6.Set(SYS_PAGE_SENSORS, 1201, -0.5);
    const QByteArray built = BuildSensGroupBlock(6, m6, lastRead);
    EXPECT_EQ(static_cast<int8_t>(built[1]), -5);
    EXPECT_EQ(built[3], '\0');  // a field the values do not hold
    EXPECT_EQ(built[0], '\x33');
    EXPECT_EQ(built[31], '\x33');
    EXPECT_EQ(built.right(8), QByteArray(8, '\0'));
    EXPECT_TRUE(BuildSensGroupBlock(1, values, {}).isEmpty());
}

// Every numeric sensor field has a range its field can hold, lists have none.
TEST(SensGroupFields, NumericFieldsHaveRanges)
{
    for (int model : kSensModels) {
        for (const SSysField& f : GetSensGroupLayout(model)->fields) {
            const SParamRange* r = GetParamRange(model, PARAM_PAGE_SENSORS, f.control);
            if (f.kind != SF_NUMBER) {
                EXPECT_EQ(r, nullptr) << model << " " << f.control;
                continue;
            }
            ASSERT_NE(r, nullptr) << model << " " << f.control;
            const double lo = f.bits == 8 ? -128 : -32768;
            const double hi = f.bits == 8 ? 127 : 32767;
            EXPECT_GE(r->min * f.scale, lo);
            EXPECT_LE(r->max * f.scale, hi);
            const double units = r->step * f.scale;
            EXPECT_NEAR(units, std::round(units), 1e-9) << model << " " << f.control;
        }
    }
}
