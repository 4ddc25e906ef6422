#include "app/dksrzkapp.h"
#include "shell/mainframe.h"
#include "tour/tour.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // --help and --version answer without a display: they are looked for before the
    // application exists.
    {
        QCoreApplication probe(argc, argv);
        const CAppOptions early = ParseAppOptions(QCoreApplication::arguments(), true);
        if (early.exitNow)
            return early.exitCode;
    }
    CDKSRZKApp app(argc, argv);
    // The application has taken Qt's own options (-platform, -style …) by now.
    const CAppOptions options = ParseAppOptions(QCoreApplication::arguments());
    if (options.exitNow)
        return options.exitCode;
    if (!app.InitInstance(options))
        return 1;
    int tourResult = 0;
    if (!options.tourDir.isEmpty()) {
        QTimer::singleShot(0, &app, [&] {
            tourResult = RunTour(*app.MainFrame(), options.tourDir);
            app.MainFrame()->close();
            CDKSRZKApp::quit();
        });
    }
    const int result = CDKSRZKApp::exec();
    app.ExitInstance();
    return result != 0 ? result : tourResult;
}
