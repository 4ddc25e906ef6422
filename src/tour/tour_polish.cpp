// The tour's pictures of the application menu with its storage and recent databases menus and
// of the number edit's balloon.
#include "shell/mainframe.h"
#include "tour/tour_steps.h"
#include "widgets/balloontip.h"
#include "widgets/editreal.h"
#include "widgets/ribbonbar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void SnapMenu(CTourContext& tour, QMenu* menu, const QString& name)
{
    // A null menu skips the picture, for example when findChild finds no menu named storageMenu.
    if (!menu)
        return;
    // The menu pops up 40 pixels right of and below the frame's top-left corner, mapped to screen
    // coordinates. It is hidden after its picture so the next menu opens alone.
    menu->popup(tour.Frame().mapToGlobal(QPoint(40, 40)));
    tour.Snap(menu, name);
    menu->hide();
}

void SnapBalloon(CTourContext& tour)
{
    // A value above the range typed key by key, as a user would.
    QWidget window(&tour.Frame(), Qt::Tool);
    // The edit is owned by window, a local, and is destroyed with it when the function returns.
    auto* edit = new CEditReal(&window);
    // The range is 10 to 150 with no decimals. Typing 1, 6, 0 gives 160, which lies above the
    // range.
    edit->SetRange(10, 150);
    edit->SetStep(1);
    edit->SetDecimals(0);
    edit->SetSpecials(QStringLiteral("ВЫКЛ"), QString(), 0, 0);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    window.activateWindow();
    edit->setFocus();
    // The keys are sent only after Settle returns, once the window has been shown, activated and
    // focused.
    CTourContext::Settle();
    for (const char key : {'1', '6', '0'}) {
        const QString text{QLatin1Char(key)};
        // Digit key codes are consecutive, so Qt::Key_0 + 6 is Qt::Key_6. Each press and release
        // is delivered at once by sendEvent, in typing order.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key - '0'), Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (key - '0'), Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
    }
    // The picture is taken only if the balloon exists and is visible. Otherwise the step leaves
    // nothing.
    if (edit->Balloon() && edit->Balloon()->isVisible())
        tour.Snap(const_cast<CBalloonTip*>(edit->Balloon()), QStringLiteral("widgets-number-balloon"));
}

} // namespace

void AddPolishTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("storage and recent databases menus"), [](CTourContext& tour) {
                         CMainFrame& frame = tour.Frame();
                         SnapMenu(tour, frame.findChild<QMenu*>(QStringLiteral("storageMenu")), QStringLiteral("shell-menu-storage"));
                         SnapMenu(tour, frame.Ribbon()->ApplicationButton()->menu(), QStringLiteral("shell-menu-file"));
                         // The recent databases menu is pictured only when it has at least one
                         // entry.
                         if (!frame.RecentMenu()->actions().isEmpty())
                             SnapMenu(tour, frame.RecentMenu(), QStringLiteral("shell-menu-recent"));
                     }});
    steps.push_back({QStringLiteral("number edit balloon"), [](CTourContext& tour) { SnapBalloon(tour); }});
}
