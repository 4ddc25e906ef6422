/*
 * Checks CEditReal, a numeric edit with a range, a step, a number of decimals and up to two
 * special texts that stand for fixed values below the minimum and above the maximum. Configure
 * applies an SConfig, and the case table replays typed texts and arrow steps, then compares the
 * shown text, the validity and the value. Further tests cover the red colour and the balloon
 * listing the allowed values, the display format, the locale's decimal comma, CSpinArrows stepping
 * the edit, and the balloon while typing key by key.
 */
#include "widgets/balloontip.h"
#include "widgets/editreal.h"
#include "widgets/spinarrows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// special1/value1 is the text shown below the minimum and the value it stands for; special2/value2
// is the same for above the maximum. An empty text means there is no such special.
struct SConfig
{
    double min;
    double max;
    double step;
    int decimals;
    const char* special1;
    double value1;
    const char* special2;
    double value2;
};

// "Нижний порог режима ограничения" on model 2, a weekly program cell, a plain field.
const SConfig kLimit{10, 150, 1, 0, "ВЫКЛ", 0, "", 0};
// Like kLimit, but with step 0.01, two decimals, and ГРАФ above the maximum standing for 192.
const SConfig kLimitGraph{10, 150, 0.01, 2, "ВЫКЛ", 0, "ГРАФ", 192};
// "==" above 23 stands for 24.
const SConfig kWeek{0, 23, 1, 0, "", 0, "==", 24};
const SConfig kPlain{0.2, 2.0, 0.1, 1, "", 0, "", 0};

void Configure(CEditReal& edit, const SConfig& c)
{
    edit.SetRange(c.min, c.max);
    edit.SetStep(c.step);
    edit.SetDecimals(c.decimals);
    edit.SetSpecials(QString::fromUtf8(c.special1), QString::fromUtf8(c.special2), c.value1, c.value2);
}

// What happens to the edit: "=text" types a text, "+"/"-" are the arrows.
struct SCase
{
    const char* name;
    const SConfig* config;
    // "=" alone types an empty text.
    std::vector<const char*> actions;
    const char* text;  // shown afterwards
    bool valid;
    double value;
};

// "a step" traces 20, then +1 to 21 and 22, then -1 back to 21. "a step past the maximum" gives
// 1.95 + 0.1 = 2.05, which is held at 2.0 and shown with one decimal.
const SCase kCases[] = {
    {"down from the minimum shows the special text below", &kLimit, {"=10", "-"}, "ВЫКЛ", true, 0},
    {"down again stays", &kLimit, {"=10", "-", "-"}, "ВЫКЛ", true, 0},
    {"up from the special below goes to the minimum", &kLimit, {"=ВЫКЛ", "+"}, "10", true, 10},
    {"special texts are accepted in any case", &kLimit, {"=  выкл "}, "  выкл ", true, 0},
    {"out of range is invalid but keeps its value", &kLimit, {"=151"}, "151", false, 151},
    {"empty text is invalid with value 0", &kLimit, {"=12", "="}, "", false, 0},
    {"text that is not all a number is invalid", &kLimit, {"=12abc"}, "12abc", false, 0},
    {"an overflowing number is invalid", &kLimit, {"=1e999"}, "1e999", false, 0},
    {"invalid text goes up to the special below", &kLimit, {"=abc", "+"}, "ВЫКЛ", true, 0},
    {"invalid text goes down to the maximum without a special above", &kLimit, {"=abc", "-"}, "150", true, 150},
    {"a step", &kLimit, {"=20", "+", "+", "-"}, "21", true, 21},
    {"up from the maximum shows the special above", &kLimitGraph, {"=150", "+"}, "ГРАФ", true, 192},
    {"up again stays", &kLimitGraph, {"=150", "+", "+"}, "ГРАФ", true, 192},
    {"down from the special above goes to the maximum", &kLimitGraph, {"=ГРАФ", "-"}, "150.00", true, 150},
    {"invalid text goes down to the special above", &kLimitGraph, {"=200", "-"}, "ГРАФ", true, 192},
    {"weekly cell up from 23 shows ==", &kWeek, {"=23", "+"}, "==", true, 24},
    {"weekly cell stays at ==", &kWeek, {"=23", "+", "+", "+"}, "==", true, 24},
    {"weekly cell down from ==", &kWeek, {"===", "-"}, "23", true, 23},
    {"no special: up at the maximum does nothing", &kPlain, {"=2.0", "+"}, "2.0", true, 2.0},
    {"no special: down at the minimum does nothing", &kPlain, {"=0.2", "-"}, "0.2", true, 0.2},
    {"no special: invalid goes up to the minimum", &kPlain, {"=9", "+"}, "0.2", true, 0.2},
    {"no special: invalid goes down to the maximum", &kPlain, {"=", "-"}, "2.0", true, 2.0},
    {"a step past the maximum stops at it", &kPlain, {"=1.95", "+"}, "2.0", true, 2.0},
    {"a step past the minimum stops at it", &kPlain, {"=0.25", "-"}, "0.2", true, 0.2},
};

}  // namespace

TEST(EditReal, CaseTable)
{
    for (const SCase& c : kCases) {
        CEditReal edit;
        Configure(edit, *c.config);
        for (const char* action : c.actions) {
            const QString a = QString::fromUtf8(action);
            // The text after the first '=' is typed, so "===" types "==", the weekly special.
            if (a.startsWith(u'='))
                edit.setText(a.mid(1));
            else if (a == u'+')
                edit.StepUp();
            else
                edit.StepDown();
        }
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(edit.IsValid(), c.valid) << c.name;
        // A tolerance is used because steps such as 0.1 do not add up exactly in double.
        EXPECT_NEAR(edit.GetRealValue(), c.value, 1e-9) << c.name;
    }
}

TEST(EditReal, InvalidInputIsRedWithTheAllowedValues)
{
    CEditReal edit;
    Configure(edit, kLimit);
    edit.setText(QStringLiteral("50"));
    // The colour of valid text is kept, to check that it comes back once the text is valid again.
    const QColor validColour = edit.palette().color(QPalette::Text);
    EXPECT_NE(validColour, QColor(255, 0, 0));
    EXPECT_TRUE(edit.BalloonText().isEmpty());

    edit.setText(QStringLiteral("151"));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(CEditReal::BalloonTitle(), QStringLiteral("Допустимые значения:"));
    // The range comes first and then each special; with two decimals the same range reads "10.00
    // до 150.00".
    EXPECT_EQ(edit.BalloonText(), QStringLiteral("- от 10 до 150\n- ВЫКЛ"));

    CEditReal both;
    Configure(both, kLimitGraph);
    both.setText(QStringLiteral("9"));
    EXPECT_EQ(both.BalloonText(), QStringLiteral("- от 10.00 до 150.00\n- ВЫКЛ\n- ГРАФ"));

    edit.setText(QStringLiteral("150"));
    EXPECT_EQ(edit.palette().color(QPalette::Text), validColour);
    EXPECT_TRUE(edit.BalloonText().isEmpty());
}

TEST(EditReal, ValuesShowAsTheirTextsAndNumbersInTheDisplayFormat)
{
    CEditReal edit;
    Configure(edit, kLimitGraph);
    // Two decimals give the printf-style format "%.2f".
    EXPECT_EQ(edit.DisplayFormat(), QStringLiteral("%.2f"));
    edit.SetRealValue(0.0);
    EXPECT_EQ(edit.text(), QStringLiteral("ВЫКЛ"));
    edit.SetRealValue(192.0);
    EXPECT_EQ(edit.text(), QStringLiteral("ГРАФ"));
    edit.SetRealValue(21.5);
    EXPECT_EQ(edit.text(), QStringLiteral("21.50"));
    EXPECT_EQ(edit.GetRealText(), QStringLiteral("21.50"));
    edit.setText(QStringLiteral("x"));
    // Text that is no valid number gives an empty real text.
    EXPECT_EQ(edit.GetRealText(), QString());

    // A range that changes under the same text validates again.
    edit.SetRealValue(140.0);
    EXPECT_TRUE(edit.IsValid());
    edit.SetRange(10, 120);
    // Revalidate checks the unchanged text 140 against the narrowed range 10..120, which makes it
    // invalid.
    edit.Revalidate();
    EXPECT_FALSE(edit.IsValid());
}

// A Russian user types a decimal comma; the point the edit shows is accepted as well.
TEST(EditReal, DecimalCommaOfTheLocale)
{
    // The default locale is saved and restored, so that later tests do not run under the Russian
    // one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        CEditReal edit;
        Configure(edit, kPlain);
        edit.setText(QStringLiteral("0,5"));
        EXPECT_TRUE(edit.IsValid());
        EXPECT_DOUBLE_EQ(edit.GetRealValue(), 0.5);
        edit.setText(QStringLiteral("1.5"));
        EXPECT_TRUE(edit.IsValid());
        EXPECT_DOUBLE_EQ(edit.GetRealValue(), 1.5);
        // A space used as a group separator is not accepted.
        edit.setText(QStringLiteral("1 000"));
        EXPECT_FALSE(edit.IsValid());
    }
    QLocale::setDefault(before);
}

TEST(EditReal, SpinArrowsStepTheEditAndStayPut)
{
    CEditReal edit;
    Configure(edit, kLimit);
    // 10 down gives ВЫКЛ, then up gives 10 and up again gives 11; three clicks emit Stepped three
    // times.
    CSpinArrows spin(&edit);
    int stepped = 0;
    QObject::connect(&spin, &CSpinArrows::Stepped, [&] { ++stepped; });
    edit.SetRealValue(10);
    spin.DownButton()->click();
    EXPECT_EQ(edit.text(), QStringLiteral("ВЫКЛ"));
    spin.UpButton()->click();
    spin.UpButton()->click();
    EXPECT_EQ(edit.text(), QStringLiteral("11"));
    EXPECT_EQ(stepped, 3);

    // A disabled edit is not stepped.
    edit.setEnabled(false);
    spin.UpButton()->click();
    EXPECT_EQ(edit.text(), QStringLiteral("11"));
}

// Typed key by key, press and release as a keyboard sends them: the balloon is up after every
// key that leaves the text invalid, with its icon, and gone once the text is valid again or the
// edit loses the focus.
TEST(EditReal, BalloonFollowsTypingKeyByKey)
{
    QWidget window;
    // Both edits are children of the window, which deletes them, and the second one gives the
    // focus somewhere to go.
    auto* edit = new CEditReal(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    Configure(*edit, kLimit);
    window.show();
    window.activateWindow();
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());

    const struct
    {
        char key;
        bool balloon;
    } typing[] = {{'1', true}, {'5', false}, {'1', true}, {'0', true}};
    for (const auto& step : typing) {
        const QString text(QLatin1Char(step.key));
        // Qt's digit key codes are consecutive from Key_0, so adding the digit gives its key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (step.key - '0'), Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (step.key - '0'), Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents();
        // Balloon() can be null before any invalid text has shown one.
        const bool shown = edit->Balloon() && edit->Balloon()->isVisible();
        EXPECT_EQ(shown, step.balloon) << edit->text().toStdString();
    }
    ASSERT_NE(edit->Balloon(), nullptr);
    EXPECT_EQ(edit->Balloon()->Title(), QStringLiteral("Допустимые значения:"));
    EXPECT_EQ(edit->Balloon()->Text(), QStringLiteral("- от 10 до 150\n- ВЫКЛ"));
    EXPECT_TRUE(edit->Balloon()->HasIcon());

    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->Balloon()->isVisible()) << "leaving the edit takes the balloon away";
}
