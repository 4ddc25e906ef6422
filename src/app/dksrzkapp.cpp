#include "app/dksrzkapp.h"

#include "link/linkoptions.h"
#include "operations/runningwork.h"
#include "shell/appidentity.h"
#include "shell/appsettings.h"
#include "shell/mainframe.h"

#include "update/updatecheck.h"

#include <QCommandLineParser>
#include <QPointer>
#include <QSettings>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdio>

CAppOptions ParseAppOptions(const QStringList& arguments, bool early)
{
    CAppOptions options;
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Qt's options are words after a single dash; read as letters, "-reverse" would ask for the
    // version.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(MainWindowTitle());
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Показать эту справку."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Показать версию программы."));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Открыть базу данных FILE на время этого запуска (настройки не меняются)."),
                                QStringLiteral("FILE"));
    const QCommandLineOption tour(QStringLiteral("tour"),
                                  QStringLiteral("Показ программы без участия пользователя: сохранить снимки окон в папку DIR и завершить работу."),
                                  QStringLiteral("DIR"));
    parser.addOptions({help, version, db, tour});
    const bool parsed = parser.parse(arguments);
    if (!parsed && !early) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        options.exitNow = true;
        options.exitCode = 1;
        return options;
    }
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        options.exitNow = true;
        return options;
    }
    if (parser.isSet(version)) {
        std::printf("dks-rzk %s\n", qPrintable(ProductVersion()));
        options.exitNow = true;
        return options;
    }
    if (early)
        return options;
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "dks-rzk: лишний аргумент \"%s\"\n", qPrintable(parser.positionalArguments().first()));
        options.exitNow = true;
        options.exitCode = 1;
        return options;
    }
    options.dbPath = parser.value(db);
    options.tourDir = parser.value(tour);
    return options;
}

bool InstallQtTranslations(QCoreApplication& app, QTranslator& translator)
{
    if (!translator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return app.installTranslator(&translator);
}

CDKSRZKApp::CDKSRZKApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QString::fromLatin1(kCompanyKey));
    setApplicationName(QString::fromLatin1(kApplicationName));
    setApplicationVersion(ProductVersion());
    setWindowIcon(AppIcon());
    setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

CDKSRZKApp::~CDKSRZKApp() = default;

bool CDKSRZKApp::InitInstance(const CAppOptions& options)
{
    // 1. The run-time library's locale is the user's own. Common controls, Windows Sockets
    //    (2.), OLE (3.) and the taskbar id (4.) have no counterpart here and are skipped; Qt's
    //    own texts come in Russian like the rest of the program.
    std::setlocale(LC_ALL, "");
    m_qtTranslator = std::make_unique<QTranslator>();
    InstallQtTranslations(*this, *m_qtTranslator);

    // Each device link made from now on reads how answers end from the user's settings.
    LinkOptions::SetAnswerEndsAtLengthSource(&AppSettings::ReadAnswerEndsAtLength);

    // 5. The document templates of the seven models.
    RegisterDocTemplates(m_docTemplates);
    if (m_docTemplates.Count() != 7)
        return false;

    // 6. The main window; its creation opens the database and the folders of the settings.
    m_mainFrame = std::make_unique<CMainFrame>(m_docTemplates);
    m_mainFrame->Initialize(options.dbPath);

    // 7./8. No empty document at start; show the window.
    m_mainFrame->show();

    // 9. The update check; the library's shutdown request closes the window as a user would.
    if (options.tourDir.isEmpty()) {
        StartUpdateCheck(m_winSparkle, QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName)),
                         applicationFilePath(), [frame = QPointer<CMainFrame>(m_mainFrame.get())] {
                             if (frame)
                                 frame->close();
                         },
                         [] { return CRunningWork::Count() == 0; });
    }
    return true;
}

int CDKSRZKApp::ExitInstance()
{
    m_winSparkle.Cleanup();
    m_mainFrame.reset();
    return 0;
}
