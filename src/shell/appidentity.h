#pragma once

#include <QIcon>
#include <QString>

// Identity of the window program.
inline constexpr const char* kCompanyKey = "Xelbro-Tan";
inline constexpr const char* kApplicationName = "DKS_RZK";
inline constexpr const char* kAppUserModelId = "Xelbro-Tan.DKS_RZK.00001.010000";

QString MainWindowTitle();
// The product version, e.g. "1.4.0.0"; "1.0.0.0" when the build carries none.
QString ProductVersion();
// The program's icon (drawn by code).
QIcon AppIcon();
