#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class CWinSparkleDLL;
class QSettings;

// The last step of the program's start-up: when the update library is there with all its entry
// points and the update settings file beside `programPath` holds a feed address, the library is
// handed the feed, its registry place under the program's settings key, the company, the
// application name (both taken from `settings`) and the program's version, and started.
// `onShutdownRequest` runs on the application's thread when the library asks the program to
// close; the main window closes as on a user's close. `canShutdown` (may be unset) answers the
// library's question whether the program may close now, from the library's thread.
// Otherwise nothing happens, silently.
void StartUpdateCheck(CWinSparkleDLL& library, const QSettings& settings, const QString& programPath,
                      std::function<void()> onShutdownRequest, std::function<bool()> canShutdown = {});

// The library's own place for its values: "Software\<company>\<application>\Update".
QByteArray UpdateRegistryPath(const QString& company, const QString& appName);
