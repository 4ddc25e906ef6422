/*
 * Drives the tour: RunTour runs every step once per look, and each step snaps widgets through a
 * shared context that saves PNG pictures into one folder and counts failures. A picture fails when
 * the widget is null, the image is blank or it cannot be saved. The frame's stored look is put
 * back at the end, and the exit code is 1 when any picture failed.
 */
#include "tour/tour.h"

#include "commands/commandids.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

// A picture of one colour only means nothing was drawn.
bool IsBlank(const QImage& image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    // Samples about a 64 by 64 grid: a 640 pixel wide image is read every 10th column, one under
    // 64 pixels wide in every column.
    const int stepX = qMax(1, image.width() / 64);
    const int stepY = qMax(1, image.height() / 64);
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

CTourContext::CTourContext(CMainFrame& frame, const QString& folder) : m_frame(frame), m_folder(folder)
{
    // Creates the folder, with any missing parents.
    m_folder.mkpath(QStringLiteral("."));
}

void CTourContext::Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

bool CTourContext::Snap(QWidget* widget, const QString& name)
{
    // For example, the name "dialogs-datetime" in the dark look is saved as
    // dialogs-datetime-dark.png.
    return SnapAs(widget, name + QLatin1Char('-') + m_lookName + QStringLiteral(".png"));
}

bool CTourContext::SnapAs(QWidget* widget, const QString& fileName)
{
    Settle();
    const QImage image = widget ? widget->grab().toImage() : QImage();
    const QString path = m_folder.filePath(fileName);
    if (IsBlank(image) || !image.save(path)) {
        std::fprintf(stderr, "tour: %s could not be saved or is blank\n", qPrintable(fileName));
        ++m_failures;
        return false;
    }
    m_saved.append(path);
    return true;
}

int RunTour(CMainFrame& frame, const QString& folder)
{
    CTourContext context(frame, folder);
    const int storedLook = frame.ApplicationLook();
    const struct
    {
        int look;
        const char* name;
    } kLooks[] = {{kDefaultLook, "light"}, {ID_VIEW_APPLOOK_OFF_2007_BLACK, "dark"}};
    const std::vector<CTourStep> steps = AllTourSteps();
    for (const auto& look : kLooks) {
        frame.OnApplicationLook(look.look);
        context.SetLookName(QString::fromLatin1(look.name));
        for (const CTourStep& step : steps) {
            std::fprintf(stderr, "tour: %s (%s)\n", qPrintable(step.name), look.name);
            step.run(context);
        }
    }
    frame.OnApplicationLook(storedLook);
    std::printf("tour: %d pictures in %s\n", int(context.Saved().size()), qPrintable(folder));
    return context.Failures() == 0 ? 0 : 1;
}
