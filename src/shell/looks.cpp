/*
 * Maps a look id onto a Qt style and palette for the whole application. ApplyLook picks one of
 * three routes: the platform's own style with that style's standard palette, Fusion with one fixed
 * dark palette, or Fusion with a light palette built from a table row's accent and window colours.
 * The platform style's name is captured on the first ApplyLook call and kept for the whole run, so
 * the native look can still be restored after Fusion has replaced it. IsKnownLook and IsDarkLook
 * answer from the same ids without touching the application.
 */
#include "shell/looks.h"

#include "commands/commandids.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Derives most shades from the window colour, so each table row needs only two colours.
// lighter(110) raises brightness by 10%, and darker(160) divides it by 1.6. The loop below greys
// the three text roles only in the Disabled group; the active and inactive groups keep the dark
// text.
QPalette LightPalette(const QColor& accent, const QColor& window)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, window.lighter(104));
    p.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x60, 0x60, 0x60));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent.darker(120));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, window.lighter(110));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(160));
    p.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x90, 0x90, 0x90));
    return p;
}

// Uses fixed colours only and takes no accent, so every dark look looks the same.
QPalette DarkPalette()
{
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor text(0xe8, 0xe8, 0xe8);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa8, 0xa8, 0xa8));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xc6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xf0));
    p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x48));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x27));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// Each named look's window colour and accent.
struct SLookColours
{
    int id;
    QColor accent;
    QColor window;
};

// ApplyLook searches this table linearly. An id missing from it still switches to Fusion but
// leaves the palette as it was.
const SLookColours kLightLooks[] = {
    {ID_VIEW_APPLOOK_WIN_2000, QColor(0x0a, 0x24, 0x6a), QColor(0xd4, 0xd0, 0xc8)},        // classic grey, navy
    {ID_VIEW_APPLOOK_OFF_XP, QColor(0x31, 0x6a, 0xc5), QColor(0xf4, 0xf3, 0xee)},          // pale, Office blue
    {ID_VIEW_APPLOOK_WIN_XP, QColor(0x31, 0x6a, 0xc5), QColor(0xec, 0xe9, 0xd8)},          // XP beige
    {ID_VIEW_APPLOOK_OFF_2003, QColor(0x3a, 0x6e, 0xa5), QColor(0xd5, 0xe4, 0xf8)},        // Office 2003 blue
    {ID_VIEW_APPLOOK_VS_2005, QColor(0x4b, 0x4b, 0x6f), QColor(0xee, 0xed, 0xe5)},         // VS 2005 warm grey
    {ID_VIEW_APPLOOK_VS_2008, QColor(0x30, 0x6e, 0xc8), QColor(0xef, 0xef, 0xf2)},         // the default
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, QColor(0x2b, 0x57, 0x9a), QColor(0xdf, 0xe9, 0xf5)},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, QColor(0x5f, 0x6b, 0x7a), QColor(0xe3, 0xe5, 0xe9)},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, QColor(0x1f, 0x7a, 0x7a), QColor(0xde, 0xee, 0xee)},
};

// A function-local static, so the name is empty until the first ApplyLook call fills it and lives
// for the rest of the run.
QString& NativeStyleName()
{
    static QString name;
    return name;
}

} // namespace

bool IsKnownLook(int lookId)
{
    // The ids between the two ranges are rejected, even though ApplyLook would accept them.
    return (lookId >= ID_VIEW_APPLOOK_WIN_2000 && lookId <= ID_VIEW_APPLOOK_VS_2008)
           || (lookId >= ID_VIEW_APPLOOK_OFF_2007_BLUE && lookId <= ID_VIEW_APPLOOK_WINDOWS_7);
}

bool IsDarkLook(int lookId) { return lookId == ID_VIEW_APPLOOK_OFF_2007_BLACK; }

void ApplyLook(QApplication& app, int lookId)
{
    // Captured only once, before any setStyle call below. Later calls would otherwise read the
    // Fusion name and lose the platform style.
    if (NativeStyleName().isEmpty())
        NativeStyleName() = app.style()->name();

    if (lookId == ID_VIEW_APPLOOK_WINDOWS_7) {
        app.setStyle(QStyleFactory::create(NativeStyleName()));
        // Resets to the style's own palette, which drops any light or dark palette set by an
        // earlier call.
        app.setPalette(app.style()->standardPalette());
        return;
    }
    if (lookId == ID_VIEW_APPLOOK_OFF_2007_BLACK) {
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        app.setPalette(DarkPalette());
        return;
    }
    // Reached for every id other than the two above, whether or not the table lists it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const SLookColours& look : kLightLooks)
        if (look.id == lookId)
            app.setPalette(LightPalette(look.accent, look.window));
}
