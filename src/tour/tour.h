#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CMainFrame;
class QWidget;

// The scripted tour: opens the windows of the program one by one and saves a picture of each
// into a folder, in the default and in the dark look, so the program can be looked at without
// a display. Steps never wait for a user.
class CTourContext
{
public:
    CTourContext(CMainFrame& frame, const QString& folder);

    CMainFrame& Frame() { return m_frame; }
    // "light" or "dark": the look the steps are run in now.
    QString LookName() const { return m_lookName; }
    void SetLookName(const QString& name) { m_lookName = name; }

    // Lets pending layout and paint events run.
    static void Settle();
    // Saves the widget as <name>-<look>.png; false (and a line on stderr) when it could not be
    // saved or came out blank.
    bool Snap(QWidget* widget, const QString& name);
    // Saves under the exact name given (no look suffix).
    bool SnapAs(QWidget* widget, const QString& fileName);
    const QStringList& Saved() const { return m_saved; }
    int Failures() const { return m_failures; }

private:
    CMainFrame& m_frame;
    QDir m_folder;
    QString m_lookName = QStringLiteral("light");
    QStringList m_saved;
    int m_failures = 0;
};

struct CTourStep
{
    QString name;
    std::function<void(CTourContext&)> run;
};

// Every step of the tour, in order; each window's developer adds theirs in tour_steps.cpp.
std::vector<CTourStep> AllTourSteps();

// Runs the tour; 0 when every picture was saved.
int RunTour(CMainFrame& frame, const QString& folder);
