// The looks of the "Стиль" menu and the others: each its own palette in the colours of its
// name; the dark look's disabled icons stay apart from its enabled ones.
#include "commands/commandicons.h"
#include "commands/commandids.h"
#include "shell/looks.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Restores the look the other tests expect.
struct SLookScope
{
    ~SLookScope() { ApplyLook(*qApp, kDefaultLook); }
};

// How much an icon stands out of the window: the mean over its pixels of the alpha-weighted
// distance of its lightness from the window's.
double Contrast(const QPixmap& pixmap, const QColor& window)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qAlpha(p) / 255.0 * std::abs(qGray(p) - window.lightness());
        }
    return sum / (image.width() * image.height());
}

} // namespace

TEST(Looks, EveryNamedLookHasAPaletteOfItsOwn)
{
    const SLookScope restore;
    const int looks[] = {ID_VIEW_APPLOOK_WIN_2000,        ID_VIEW_APPLOOK_OFF_XP,         ID_VIEW_APPLOOK_WIN_XP,
                         ID_VIEW_APPLOOK_OFF_2003,        ID_VIEW_APPLOOK_VS_2005,        ID_VIEW_APPLOOK_VS_2008,
                         ID_VIEW_APPLOOK_OFF_2007_BLUE,   ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
                         ID_VIEW_APPLOOK_OFF_2007_AQUA};
    std::set<std::tuple<QRgb, QRgb>> seen;
    for (int id : looks) {
        ApplyLook(*qApp, id);
        const QPalette p = QApplication::palette();
        EXPECT_TRUE(seen.insert({p.color(QPalette::Window).rgb(), p.color(QPalette::Highlight).rgb()}).second)
            << "look " << id << " draws like another";
    }

    // The colours its name calls up.
    const struct
    {
        int id;
        const char* what;
        bool (*fits)(const QColor& window);
    } named[] = {
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, "blue", [](const QColor& w) { return w.blue() > w.red() + 15 && w.lightness() > 180; }},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, "black", [](const QColor& w) { return w.lightness() < 80; }},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, "silver",
         [](const QColor& w) { return w.hslSaturation() < 60 && w.lightness() > 200 && w.blue() >= w.red(); }},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, "aqua",
         [](const QColor& w) { return w.green() > w.red() + 10 && w.blue() > w.red() + 10 && w.lightness() > 180; }},
        {ID_VIEW_APPLOOK_WIN_2000, "classic grey", [](const QColor& w) { return w.hslSaturation() < 40 && w.lightness() < 215; }},
    };
    for (const auto& n : named) {
        ApplyLook(*qApp, n.id);
        const QColor window = QApplication::palette().color(QPalette::Window);
        EXPECT_TRUE(n.fits(window)) << n.what << ": " << window.name().toStdString();
    }
}

// In a light look the grey of a disabled icon already stands apart from the colours of the
// enabled one; on the dark window the same grey is as bright as the colours.
TEST(Looks, DisabledIconsReadAsDisabledInTheDarkLook)
{
    const SLookScope restore;
    for (int id : {int(ID_VIEW_APPLOOK_OFF_2007_BLACK)}) {
        ApplyLook(*qApp, id);
        const QColor window = QApplication::palette().color(QPalette::Window);
        for (int command : {int(ID_BUTTON_READ_CUR), int(ID_BUTTON_WRITE_CUR), int(ID_BUTTON_TIME_SYNC)}) {
            const QIcon icon = CommandIcon(command);
            const double enabled = Contrast(icon.pixmap(32, 32, QIcon::Normal), window);
            const double disabled = Contrast(icon.pixmap(32, 32, QIcon::Disabled), window);
            EXPECT_LT(disabled, enabled * 0.6) << "look " << id << " command " << command << ": " << enabled << " / "
                                              << disabled;
        }
    }
}
