// The current data pages: header texts, value fields and LEDs of every layout.
#include "device/modeltable.h"
#include "device/rzkcurdata.h"
#include "device/valuetext.h"
#include "device/valuetextwords.h"
#include "device/clockdeviationtext.h"
#include "documents/curvartexts.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewcurvar.h"
#include "widgets/ledbutton.h"
#include "widgets/russiandates.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// page is declared after doc, so it is destroyed first and never outlives the document it was
// built on.
struct SPage
{
    std::unique_ptr<CDKSRZKDocBase> doc;
    std::unique_ptr<CDKSRZKFormViewCurVarBase> page;
};

// The device id is 7, since a device id of 0 means no device. OnNewDocument runs before the page
// is built. Both 04M_03 and 04P_03 use the 04 page, and a type not in the switch leaves page null.
SPage MakePage(int type)
{
    SPage p;
    p.doc.reset(CreateDeviceDocument(type));
    p.doc->SetDevice(uint8_t(type), 7, QStringLiteral("device"));
    p.doc->OnNewDocument();
    switch (type) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03: p.page = std::make_unique<CDKSRZK04FormViewCurVar>(p.doc.get()); break;
    case DEV_RZK05M_03: p.page = std::make_unique<CDKSRZK05FormViewCurVar>(p.doc.get()); break;
    case DEV_RZK04M_32: p.page = std::make_unique<CDKSRZK0432FormViewCurVar>(p.doc.get()); break;
    case DEV_RZK05M_32: p.page = std::make_unique<CDKSRZK0532FormViewCurVar>(p.doc.get()); break;
    case DEV_RZK17M_32: p.page = std::make_unique<CDKSRZK1732FormViewCurVar>(p.doc.get()); break;
    case DEV_RZK04M_36: p.page = std::make_unique<CDKSRZK0436FormViewCurVar>(p.doc.get()); break;
    default: break;
    }
    return p;
}

// A zeroed or filled record of exactly the size the device type reports for its current data.
QByteArray Record(int type, char fill = '\0')
{
    return QByteArray(int(GetCurDataSize(type)), fill);
}

// Writes the low byte first.
void Put16(QByteArray& rec, int offset, uint16_t value)
{
    rec[offset] = char(value & 0xFF);
    rec[offset + 1] = char(value >> 8);
}

// Writes the low 16-bit word first.
void Put32(QByteArray& rec, int offset, uint32_t value)
{
    Put16(rec, offset, uint16_t(value & 0xFFFF));
    Put16(rec, offset + 2, uint16_t(value >> 16));
}

// Both times default to the same moment, so no clock deviation is shown unless a test asks for
// one.
void Show(SPage& p, const QByteArray& record, int64_t readTime = 1'780'000'000, int64_t devTime = 1'780'000'000)
{
    p.doc->SetCurVal(readTime, devTime, record);
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
}

const int kAllModels[] = {1, 2, 3, 4, 5, 6, 7};

} // namespace

// A deviation of 1 s or less, in either direction, gives an empty text. Otherwise the text starts
// at the largest non-zero unit and shows every smaller unit, zeros included, so 60 gives " +1м.
// 0с." and -7322 = -(2·3600 + 2·60 + 2) gives " -2ч. 2м. 2с.".
TEST(CurVarTexts, ClockDeviation)
{
    const struct
    {
        int64_t d;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, ""},
        {-1, ""},
        {2, " +2с."},
        {-2, " -2с."},
        {59, " +59с."},
        {60, " +1м. 0с."},
        {65, " +1м. 5с."},
        {-3599, " -59м. 59с."},
        {3600, " +1ч. 0м. 0с."},
        {-7322, " -2ч. 2м. 2с."},
        {86400, " +1д. 0ч. 0м. 0с."},
        {86405, " +1д. 0ч. 0м. 5с."},
        {-(3 * 86400 + 23 * 3600 + 59 * 60 + 58), " -3д. 23ч. 59м. 58с."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockDeviationText(c.d), QString::fromUtf8(c.text)) << c.d;
}

// A blank, then a two-digit day, the locale's short month name, the year and a 24-hour time. The C
// and Russian texts must differ, so the month name really comes from the locale.
TEST(CurVarTexts, TimeHasLeadingBlankTwoDigitDayAndTheLocalesMonth)
{
    const int64_t secs = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)).toSecsSinceEpoch();
    EXPECT_EQ(FormatCurValTime(secs, QLocale::c()), QStringLiteral(" 05 Mar 2026 07:08:09"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(FormatCurValTime(secs, russian),
              QStringLiteral(" 05 %1 2026 07:08:09").arg(russian.monthName(3, QLocale::ShortFormat)));
    EXPECT_NE(FormatCurValTime(secs, russian), FormatCurValTime(secs, QLocale::c()));
}

TEST(CurVarPage, HeaderShowsBothTimesAndTheDeviation)
{
    SPage p = MakePage(DEV_RZK05M_03);
    const int64_t read = QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58)).toSecsSinceEpoch();
    // The device clock runs 86405 s ahead of the read time, so the deviation is one day and five
    // seconds, and both times are formatted with the Russian locale.
    Show(p, Record(DEV_RZK05M_03), read, read + 86405);
    EXPECT_EQ(p.page->ValueText(CDKSRZKFormViewCurVarBase::IDC_READ_TIME), FormatCurValTime(read, RussianLocale()));
    EXPECT_EQ(p.page->ValueText(CDKSRZKFormViewCurVarBase::IDC_DEV_TIME), FormatCurValTime(read + 86405, RussianLocale()));
    EXPECT_EQ(p.page->ValueText(CDKSRZKFormViewCurVarBase::IDC_DEVIATION), QStringLiteral(" +1д. 0ч. 0м. 5с."));
}

// Control 1024 shows the value at offset 24 only when values are set, the device id is not 0 and
// the hint is HINT_CUR_VAL. Each missing condition is tried in turn, and the last step proves the
// same record does show once all three hold.
TEST(CurVarPage, NothingIsShownWithoutDeviceOrValuesOrForOtherHints)
{
    SPage p = MakePage(DEV_RZK04M_03);
    QByteArray rec = Record(DEV_RZK04M_03);
    Put16(rec, 24, 1234);
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);  // no values yet
    EXPECT_TRUE(p.page->ValueText(1024).isEmpty());
    p.doc->SetCurVal(1'780'000'000, 1'780'000'000, rec);
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    EXPECT_TRUE(p.page->ValueText(1024).isEmpty());
    // Device id 0 stands for no device, even though values are still stored.
    p.doc->SetDevice(DEV_RZK04M_03, 0, QStringLiteral("none"));
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    EXPECT_TRUE(p.page->ValueText(1024).isEmpty());
    p.doc->SetDevice(DEV_RZK04M_03, 7, QStringLiteral("device"));
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    EXPECT_EQ(p.page->ValueText(1024), FormatTemperature(1234, true));
}

// Which fields a model's page has: the two-system layout without pressures and pumps 3, 4 for
// model 3, without temperatures and pressures for model 7, with four more for model 5.
TEST(CurVarPage, FieldsPresentByModel)
{
    // Control ids that must have a label on each type's page, and ids that must have none.
    const struct
    {
        int type;
        std::vector<int> present;
        std::vector<int> absent;
    } cases[] = {
        {1, {1017, 1018, 1019, 1020, 1061, 1022, 1024, 1025, 1026, 1027, 1054}, {1021, 1062, 1058, 1060, 1063, 1092}},
        {6, {1020, 1061, 1022, 1027, 1054}, {1021, 1060}},
        {2, {1020, 1021, 1061, 1062, 1058, 1059, 1024, 1025, 1029, 1026, 1030, 1027, 1028, 1031, 1032, 1033, 1060, 1063,
             1064, 1075, 1076, 1077},
         {1092, 1093, 1034, 1035, 1022, 1054}},
        {4, {1032, 1033, 1076, 1077}, {1092, 1034}},
        {3, {1058, 1059, 1024, 1031, 1064, 1075}, {1032, 1033, 1076, 1077, 1092}},
        {5, {1092, 1093, 1034, 1035, 1032, 1033, 1077}, {1022}},
        {7, {1020, 1021, 1061, 1062, 1060, 1063, 1064, 1075, 1076, 1077},
         {1058, 1059, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1092}},
    };
    for (const auto& c : cases) {
        SPage p = MakePage(c.type);
        for (int id : c.present)
            EXPECT_NE(p.page->ValueLabel(id), nullptr) << "model " << c.type << " control " << id;
        for (int id : c.absent)
            EXPECT_EQ(p.page->ValueLabel(id), nullptr) << "model " << c.type << " control " << id;
    }
}

TEST(CurVarPage, ValuesGoThroughTheirConversions)
{
    SPage p = MakePage(DEV_RZK05M_32);
    QByteArray rec = Record(DEV_RZK05M_32);
    // The high nibble gives system A's kind and the low nibble gives system B's, so 0x25 yields
    // kinds 2 and 5.
    rec[0] = char(0x25);  // system A kind 2, B kind 5
    Put16(rec, 10, 0x0003);
    Put16(rec, 12, 0x0100);
    Put16(rec, 16, uint16_t(-250));
    Put16(rec, 18, 330);
    Put16(rec, 20, 5500);
    Put16(rec, 24, uint16_t(-8192));
    // The pressure word goes to FormatPressure with its top bit set as stored, not split off
    // first.
    Put16(rec, 44, 0x8000 | 250);
    Put16(rec, 46, 1234);
    // The 32-bit counter at offset 48 is expected to pass through as a float of hours.
    Put32(rec, 48, 4'000'000'000u);
    Put32(rec, 60, 17);
    Show(p, rec);
    const struct
    {
        int control;
        QString expected;
    } cases[] = {
        {1020, GetSystemKindName(2)},
        {1021, GetSystemKindName(5)},
        {1061, FormatStateWord(STATE_VOCAB_IV, 0x0003)},
        {1062, FormatStateWord(STATE_VOCAB_IV, 0x0100)},
        {1060, FormatTemperature(-250, true)},
        {1063, FormatValue(VK_VOLTAGE, RawToValue(VK_VOLTAGE, 330), true)},
        {1058, FormatTemperature(5500, true)},
        {1024, FormatTemperature(-8192, true)},
        {1032, FormatPressure(0x8000 | 250)},
        {1033, FormatPressure(1234)},
        {1064, FormatValue(VK_HOURS, 4'000'000'000.0f, true)},
        {1077, FormatValue(VK_HOURS, 17.0f, true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.page->ValueText(c.control), c.expected) << c.control;
    // Control 1020 must not come out empty.
    EXPECT_FALSE(p.page->ValueText(1020).isEmpty());
}

TEST(CurVarPage, StateWordVocabularyFollowsTheModel)
{
    const struct
    {
        int type;
        int vocabulary;
    } cases[] = {{1, STATE_VOCAB_I}, {6, STATE_VOCAB_I}, {3, STATE_VOCAB_II}, {7, STATE_VOCAB_II},
                 {2, STATE_VOCAB_III}, {4, STATE_VOCAB_IV}, {5, STATE_VOCAB_IV}};
    for (const auto& c : cases) {
        SPage p = MakePage(c.type);
        QByteArray rec = Record(c.type);
        Put16(rec, 10, 0x0015);
        Show(p, rec);
        EXPECT_EQ(p.page->ValueText(1061), FormatStateWord(c.vocabulary, 0x0015)) << "model " << c.type;
    }
}

// The outside temperature at offset 26 and the control temperature at offset 28 must appear in
// both system boxes: 1025 and 1026 under Система A, 1029 and 1030 under Система B.
TEST(CurVarPage, OutsideAndControlTemperaturesInBothSystemBoxes)
{
    for (int type : {2, 3, 4, 5}) {
        SPage p = MakePage(type);
        QByteArray rec = Record(type);
        Put16(rec, 26, uint16_t(-1525));
        Put16(rec, 28, 4711);
        Show(p, rec);
        EXPECT_EQ(p.page->ValueText(1025), FormatTemperature(-1525, true));
        EXPECT_EQ(p.page->ValueText(1029), FormatTemperature(-1525, true));
        EXPECT_EQ(p.page->ValueText(1026), FormatTemperature(4711, true));
        EXPECT_EQ(p.page->ValueText(1030), FormatTemperature(4711, true));
        // Walks up from the label to the nearest QGroupBox and returns its title, or an empty text
        // when there is none.
        auto box = [&](int control) {
            QWidget* w = p.page->ValueLabel(control);
            while (w && !qobject_cast<QGroupBox*>(w))
                w = w->parentWidget();
            return w ? static_cast<QGroupBox*>(w)->title() : QString();
        };
        EXPECT_EQ(box(1025), QStringLiteral("Система A")) << "model " << type;
        EXPECT_EQ(box(1029), QStringLiteral("Система B")) << "model " << type;
    }
}

TEST(CurVarPage, Model5AnalogOutputsAndOutsideTemperatureSource)
{
    const struct
    {
        int16_t output;
        QString text;
    } outputs[] = {
        {-1, QStringLiteral("отключен")},
        {-32768, QStringLiteral("отключен")},
        {0, FormatValue(VK_PERCENT_TENTHS, 0.0f, true)},
        {1000, FormatValue(VK_PERCENT_TENTHS, RawToValue(VK_PERCENT_TENTHS, 1000), true)},
    };
    for (const auto& o : outputs) {
        SPage p = MakePage(DEV_RZK17M_32);
        QByteArray rec = Record(DEV_RZK17M_32);
        Put16(rec, 72, uint16_t(o.output));
        Put16(rec, 74, uint16_t(o.output));
        Show(p, rec);
        EXPECT_EQ(p.page->ValueText(1092), o.text) << o.output;
        EXPECT_EQ(p.page->ValueText(1093), o.text) << o.output;
    }
    const struct
    {
        uint8_t source;
        const char* text;
    } sources[] = {{0, ""}, {1, "внешний"}, {2, "RZK"}, {3, "сглаживание T2"}, {4, "значение по ошибке"}, {5, ""}, {255, ""}};
    for (const auto& s : sources) {
        SPage p = MakePage(DEV_RZK17M_32);
        QByteArray rec = Record(DEV_RZK17M_32);
        rec[39] = char(s.source);
        Put16(rec, 36, 1990);
        Show(p, rec);
        EXPECT_EQ(p.page->ValueText(1035), QString::fromUtf8(s.text)) << int(s.source);
        EXPECT_EQ(p.page->ValueText(1034), FormatTemperature(1990, true));
    }
}

// A record with every bit set lights every LED in its group's colour; one with none lights none.
TEST(CurVarPage, EveryLedFollowsItsBitInEveryLayout)
{
    // With all bits set, each LED of the page must be lit in a non-grey colour; with none set,
    // each must be off and grey.
    for (int type : kAllModels) {
        SPage p = MakePage(type);
        ASSERT_FALSE(p.page->LedControls().isEmpty());
        Show(p, Record(type, char(0xFF)));
        for (int id : p.page->LedControls()) {
            EXPECT_EQ(p.page->Led(id)->GetLedState(), 1) << "model " << type << " LED " << id;
            EXPECT_NE(p.page->Led(id)->GetLedColour(), CLedButton::LED_GREY) << "model " << type << " LED " << id;
        }
        Show(p, Record(type));
        for (int id : p.page->LedControls()) {
            EXPECT_EQ(p.page->Led(id)->GetLedState(), 0) << "model " << type << " LED " << id;
            EXPECT_EQ(p.page->Led(id)->GetLedColour(), CLedButton::LED_GREY);
        }
    }
}

// One bit at a time: the LED it belongs to lights in its colour and no other.
TEST(CurVarPage, SingleBitsLightTheirOwnLed)
{
    // A control of 0 marks a bit that no LED shows, so with it set no LED may light.
    const struct
    {
        int type;
        int byte;
        int bit;
        int control;  // 0: the bit is not shown
        CLedButton::ELedColour colour;
    } cases[] = {
        {1, 12, 3, 1030, CLedButton::LED_RED},    // СТОП
        {6, 13, 6, 1037, CLedButton::LED_GREEN},  // РЗРВ
        {1, 14, 0, 1038, CLedButton::LED_RED},    // ОТКЗ
        {1, 15, 7, 1053, CLedButton::LED_RED},    // НДАТ
        {2, 14, 5, 1065, CLedButton::LED_RED},    // ПАРА
        {2, 15, 1, 1069, CLedButton::LED_RED},    // НАСА
        {4, 15, 2, 1068, CLedButton::LED_RED},    // КОНВ
        {3, 40, 5, 1083, CLedButton::LED_BLUE},   // D6
        {5, 40, 0, 1078, CLedButton::LED_BLUE},   // D1
        {7, 8, 7, 1091, CLedButton::LED_GREEN},   // АРХВ
        {2, 8, 2, 1086, CLedButton::LED_GREEN},   // КНПК
        {2, 14, 2, 0, CLedButton::LED_GREY},
        {4, 14, 7, 0, CLedButton::LED_GREY},
        {5, 15, 4, 0, CLedButton::LED_GREY},
        {7, 40, 6, 0, CLedButton::LED_GREY},
    };
    for (const auto& c : cases) {
        SPage p = MakePage(c.type);
        QByteArray rec = Record(c.type);
        // Exactly one bit is set in the whole record.
        rec[c.byte] = char(1 << c.bit);
        Show(p, rec);
        for (int id : p.page->LedControls()) {
            const bool lit = id == c.control;
            EXPECT_EQ(p.page->Led(id)->GetLedState(), lit ? 1 : 0)
                << "model " << c.type << " byte " << c.byte << " bit " << c.bit << " LED " << id;
            if (lit) {
                EXPECT_EQ(p.page->Led(id)->GetLedColour(), c.colour);
            }
        }
    }
}

// The six discrete-input LEDs 1078..1083 carry their caption on the left, while LED 1071 does not.
TEST(CurVarPage, DiscreteInputsHaveTheirCaptionLeft)
{
    SPage p = MakePage(DEV_RZK05M_03);
    for (int id = 1078; id <= 1083; ++id)
        EXPECT_TRUE(p.page->Led(id)->IsCaptionLeft()) << id;
    EXPECT_FALSE(p.page->Led(1071)->IsCaptionLeft());
    EXPECT_EQ(p.page->Led(1083)->text(), QStringLiteral("Сигнал дискретного входа, D6"));
}

// A refresh leaves nothing of an earlier read: a page shown two records looks exactly like a
// page shown only the second.
TEST(CurVarPage, RefreshReplacesEveryFieldAndLed)
{
    for (int type : kAllModels) {
        SPage twice = MakePage(type);
        SPage once = MakePage(type);
        // The first record has every bit set and a 90000 s deviation. The second keeps each byte
        // within 0..63 and varies it with the offset, so a field or LED left over from the first
        // read would differ.
        QByteArray first = Record(type, char(0xFF));
        QByteArray second = Record(type);
        for (int i = 0; i < second.size(); ++i)
            second[i] = char((i * 37 + 11) & 0x3F);
        Show(twice, first, 1'780'000'000, 1'780'090'000);
        Show(twice, second, 1'780'000'000, 1'780'000'000);
        Show(once, second, 1'780'000'000, 1'780'000'000);
        for (int id : once.page->ValueControls())
            EXPECT_EQ(twice.page->ValueText(id), once.page->ValueText(id)) << "model " << type << " control " << id;
        for (int id : once.page->LedControls())
            EXPECT_EQ(twice.page->Led(id)->GetLedState(), once.page->Led(id)->GetLedState())
                << "model " << type << " LED " << id;
        // Times equal on the second read must clear the deviation that the first read showed.
        EXPECT_TRUE(twice.page->ValueText(CDKSRZKFormViewCurVarBase::IDC_DEVIATION).isEmpty());
    }
}
