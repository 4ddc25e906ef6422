#include "app/dksrzkapp.h"
#include "shell/mainframe.h"
#include "tour/tour.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // --help and --version answer without a display: parse before the application exists.
    CAppOptions options;
    {
        QCoreApplication probe(argc, argv);
        options = ParseAppOptions(QCoreApplication::arguments());
    }
    if (options.exitNow)
        return options.exitCode;
    CDKSRZKApp app(argc, argv);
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
