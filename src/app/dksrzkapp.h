#pragma once

#include "documents/collectdoctmpl.h"
#include "update/winsparkledll.h"

#include <QApplication>
#include <QString>

#include <memory>

class CMainFrame;
class QTranslator;

// What the command line asks of the program.
struct CAppOptions
{
    QString dbPath;   // --db: this database for this run; the settings stay as they are
    QString tourDir;  // --tour: run the scripted tour, save its pictures there and quit
    bool exitNow = false;
    int exitCode = 0;
};

// Parses the command line (--db FILE, --tour DIR, --help, --version); help and version are
// printed and ask the program to end. Works before any application object exists. `early`
// parses before the application has taken Qt's own options (-platform, -style …) out of the
// command line: only help and version are answered then, anything else waits for the parse
// that follows.
CAppOptions ParseAppOptions(const QStringList& arguments, bool early = false);

// Loads Qt's own Russian texts (standard buttons "Отмена", "Да", "Нет"); false when the
// translation files are not installed.
bool InstallQtTranslations(QCoreApplication& app, QTranslator& translator);

// The application object: identity, start-up in the program's order, the document templates
// by model, and the main window.
class CDKSRZKApp : public QApplication
{
    Q_OBJECT
public:
    CDKSRZKApp(int& argc, char** argv);
    ~CDKSRZKApp() override;

    // The start-up sequence; false ends the program.
    bool InitInstance(const CAppOptions& options);
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    const CCollectDocTmpl& DocTemplates() const { return m_docTemplates; }

private:
    // Looked for together with the application object, before the start-up runs.
    CWinSparkleDLL m_winSparkle;
    CCollectDocTmpl m_docTemplates;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
