/*
 * Joins the feed file to the update library. StartUpdateCheck reads the address and checks it,
 * then builds the library's start values from the settings and the build's version. It hands them
 * over in a single Start call.
 */
#include "updatecheck.h"

#include "dksversion.h"
#include "updatefeedfile.h"
#include "winsparkledll.h"

#include <QSettings>

QByteArray UpdateRegistryPath(const QString& company, const QString& appName)
{
    // Uses backslashes, as registry paths do. Company "A" and application "B" give
    // "Software\A\B\Update".
    return QStringLiteral("Software\\%1\\%2\\Update").arg(company, appName).toUtf8();
}

void StartUpdateCheck(CWinSparkleDLL& library, const QSettings& settings, const QString& programPath,
                      std::function<void()> onShutdownRequest, std::function<bool()> canShutdown)
{
    // Only a library that is loaded and not yet started gets a feed. Missing entry points, or an
    // earlier start, end the call here.
    if (library.State() != CWinSparkleDLL::LOADED)
        return;
    const auto address = ReadUpdateFeed(UpdateSettingsFilePath(programPath), UpdateCipherKey(settings));
    // A file that names a plain or foreign address is not obeyed.
    if (!address || !IsSecureFeedAddress(*address))
        return;
    CWinSparkleDLL::SStart start;
    start.appcastUrl = *address;
    start.company = settings.organizationName();
    start.appName = settings.applicationName();
    start.registryPath = UpdateRegistryPath(start.company, start.appName);
    start.version = QStringLiteral(DKS_RZK_VERSION_TEXT);
    start.onShutdownRequest = std::move(onShutdownRequest);
    start.canShutdown = std::move(canShutdown);
    library.Start(start);
}
