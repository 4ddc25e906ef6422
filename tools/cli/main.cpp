#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

// The command word: the first argument that is neither "--db FILE" nor an option.
bool IsReportCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(argv[i], "--", 2) == 0)
            continue;
        return std::strcmp(argv[i], "report") == 0;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The report lays out and paints its pages, which needs fonts and so a GUI application; it
    // paints on no screen, so the offscreen platform serves with or without a display.
    std::unique_ptr<QCoreApplication> app;
    if (IsReportCommand(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("dks-rzk-cli"));
    return RunCli(QCoreApplication::arguments().mid(1));
}
