// The LED indicator: drawn colour by state, caption side, repainting only on a change.
#include "widgets/ledbutton.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Counts the paint events of a widget.
class CPaintCounter : public QObject
{
public:
    // The counter holds the paint events seen since a test last reset it to zero.
    int count = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the widget still paints normally.
        return false;
    }
};

// The colour in the middle of the lamp.
QColor LampCentre(CLedButton& led)
{
    // On a scaled screen the grabbed image is larger than the widget by devicePixelRatio, so
    // logical coordinates are multiplied by it before the pixel is read.
    const QImage image = led.grab().toImage();
    const double ratio = image.devicePixelRatio();
    const int y = led.height() / 2;
    // With the caption on the left the lamp sits at the right edge, and otherwise at the left
    // edge. Its centre lies half of kLedSize in from that edge.
    const int x = led.IsCaptionLeft() ? led.width() - CLedButton::kLedSize / 2 : CLedButton::kLedSize / 2;
    return image.pixelColor(int(x * ratio), int(y * ratio));
}

bool Dominates(const QColor& c, int channel)
{
    // The channel must beat each other channel by at least 60. For example, (200, 120, 100) is
    // red, but (200, 150, 90) is not, because 200 < 150 + 60.
    const int v[] = {c.red(), c.green(), c.blue()};
    for (int i = 0; i < 3; ++i)
        if (i != channel && v[channel] < v[i] + 60)
            return false;
    return true;
}

bool IsGrey(const QColor& c)
{
    // Red may differ from green, and green from blue, by at most 19 each, so red and blue can
    // differ by up to 38.
    return std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
}

} // namespace

TEST(LedButton, DrawsTheColourOfItsState)
{
    const struct
    {
        CLedButton::ELedColour on;
        int channel;
    } cases[] = {{CLedButton::LED_RED, 0}, {CLedButton::LED_GREEN, 1}, {CLedButton::LED_BLUE, 2}};
    for (bool left : {false, true}) {
        for (const auto& c : cases) {
            CLedButton led(QStringLiteral("НПИТ – низкое питание"));
            // State 0 is grey and state 1 is the case's colour; the test checks both caption
            // sides.
            led.SetStateColours({CLedButton::LED_GREY, c.on});
            led.SetCaptionLeft(left);
            led.resize(led.sizeHint());
            EXPECT_TRUE(IsGrey(LampCentre(led))) << LampCentre(led).name().toStdString();
            led.SetLedState(1);
            const QColor lit = LampCentre(led);
            EXPECT_TRUE(Dominates(lit, c.channel)) << lit.name().toStdString() << " left " << left;
        }
    }
}

TEST(LedButton, StatesOutsideTheRangeAreIgnored)
{
    CLedButton led(QStringLiteral("D1"));
    // Each value is rejected, and the state stays at its initial 0.
    for (int state : {-1, 2, 100}) {
        led.SetLedState(state);
        EXPECT_EQ(led.GetLedState(), 0) << state;
    }
    led.SetLedState(1);
    // An invalid state after a valid one keeps the valid state instead of resetting to 0.
    led.SetLedState(2);
    EXPECT_EQ(led.GetLedState(), 1);
}

TEST(LedButton, RepaintsOnlyWhenTheStateChanges)
{
    CLedButton led(QStringLiteral("СБРС – перезагрузка"));
    led.resize(led.sizeHint());
    CPaintCounter counter;
    led.installEventFilter(&counter);
    led.show();
    QDeadlineTimer deadline(5000);
    // The loop waits up to 5 s for the first paint, processing events in 50 ms slices.
    while (counter.count == 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(counter.count, 0);
    // Extra passes let any pending repaints finish before counting starts again.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    counter.count = 0;

    // State 0 is the current one and 5 is out of range, so neither call may schedule a paint.
    led.SetLedState(0);
    led.SetLedState(5);
    QApplication::processEvents();
    EXPECT_EQ(counter.count, 0);

    led.SetLedState(1);
    QApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
    // Setting the same state again adds no paint, so the count stays at 1.
    led.SetLedState(1);
    QApplication::processEvents();
    EXPECT_EQ(counter.count, 1);
}

TEST(LedButton, ClickingChangesNothing)
{
    CLedButton led(QStringLiteral("D2"));
    led.SetLedState(1);
    led.click();
    EXPECT_EQ(led.GetLedState(), 1);
    EXPECT_FALSE(led.isCheckable());
}

TEST(LedButton, CaptionFitsBesideTheLamp)
{
    CLedButton led(QStringLiteral("ННЕД ошибка блока настроек недельной программы"));
    const QSize hint = led.sizeHint();
    // The hint must make room for the lamp next to the full width of the caption.
    EXPECT_GE(hint.width(), CLedButton::kLedSize + led.fontMetrics().horizontalAdvance(led.text()));
    EXPECT_GE(hint.height(), CLedButton::kLedSize);
}
