#include "commands.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dks-rzk-cli"));
    return RunCli(QCoreApplication::arguments().mid(1));
}
