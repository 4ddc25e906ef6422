#pragma once

#include <QLibrary>
#include <QString>

#include <ctime>
#include <functional>

// The optional update library (WinSparkle), loaded by name at run time. When the library or
// any of its fifteen entry points is missing, nothing of it is used and the program works as
// without it; no failure on this road reaches the user.
class CWinSparkleDLL
{
public:
    enum EState
    {
        // The library or one of its entry points is missing.
        NOT_AVAILABLE,
        // Every entry point is there; the library has not been started.
        LOADED,
        // Started with win_sparkle_init, until win_sparkle_cleanup.
        INITIALISED,
    };

    // What the library is handed when it is started.
    struct SStart
    {
        QByteArray appcastUrl;
        QByteArray registryPath;
        QString company;
        QString appName;
        QString version;
        // Called on the application's thread when the library asks the program to close.
        std::function<void()> onShutdownRequest;
    };

    // Loads `library` (a name, looked for in the program's folder first, then the system's
    // usual way; or a path) and looks up the entry points. Failing that, a library that did
    // load is freed at once.
    explicit CWinSparkleDLL(const QString& library = QStringLiteral("WinSparkle"));
    virtual ~CWinSparkleDLL();

    CWinSparkleDLL(const CWinSparkleDLL&) = delete;
    CWinSparkleDLL& operator=(const CWinSparkleDLL&) = delete;

    EState State() const;

    // Hands the library the feed, its registry place, the program's identity and the two
    // shutdown callbacks, then starts it. Does nothing unless the state is LOADED.
    void Start(const SStart& start);
    // Ends the library's work when it was started.
    void Cleanup();

private:
    using FnVoid = void (*)();
    using FnText = void (*)(const char*);
    using FnDetails = void (*)(const wchar_t*, const wchar_t*, const wchar_t*);
    using FnHeader = void (*)(const char*, const char*);
    using FnSetInt = void (*)(int);
    using FnGetInt = int (*)();
    using FnGetTime = std::time_t (*)();
    using FnSetPem = int (*)(const char*);
    using FnCanShutdown = int (*)();
    using FnSetCanShutdown = void (*)(FnCanShutdown);
    using FnSetShutdownRequest = void (*)(FnVoid);

    // The entry points, in the order they are looked up.
    struct SEntryPoints
    {
        FnVoid init = nullptr;
        FnVoid cleanup = nullptr;
        FnText setAppcastUrl = nullptr;
        FnSetPem setDsaPubPem = nullptr;
        FnDetails setAppDetails = nullptr;
        FnHeader setHttpHeader = nullptr;
        FnText setRegistryPath = nullptr;
        FnSetInt setAutomaticCheckForUpdates = nullptr;
        FnGetInt getAutomaticCheckForUpdates = nullptr;
        FnSetInt setUpdateCheckInterval = nullptr;
        FnGetInt getUpdateCheckInterval = nullptr;
        FnGetTime getLastCheckTime = nullptr;
        FnSetCanShutdown setCanShutdownCallback = nullptr;
        FnSetShutdownRequest setShutdownRequestCallback = nullptr;
        FnVoid checkUpdateWithUi = nullptr;
    };

    bool ResolveEntryPoints();

    QLibrary m_library;
    SEntryPoints m_entry;
    bool m_available = false;
    bool m_initialised = false;
};
