#pragma once

#include <QDialog>

// "О DKS_RZK": the program's description, version line and our own lines.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Версия: 1.4.0.0 (Feb  6 2026 12:34:56)" from the product version and the build stamp.
    static QString VersionLine(const QString& productVersion, const char* buildDate, const char* buildTime);
};
