#pragma once

#include <QIcon>
#include <QString>

// Identity of the window program.
inline constexpr const char* kCompanyKey = "Xelbro-Tan";
inline constexpr const char* kApplicationName = "DKS_RZK";
inline constexpr const char* kAppUserModelId = "Xelbro-Tan.DKS_RZK.00001.010000";
// The desktop entry's name without ".desktop": docks match the window to its launcher by it.
inline constexpr const char* kDesktopFileName = "ru.xelbrotan.dks_rzk";

QString MainWindowTitle();
// The product version, e.g. "1.4.0.0"; "1.0.0.0" when the build carries none.
QString ProductVersion();
// The program's icon: the picture the launcher shows (the resource below).
QIcon AppIcon();
QString AppIconResource();
