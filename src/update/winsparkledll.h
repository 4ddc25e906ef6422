#pragma once

#include <QLibrary>
#include <QString>

#include <array>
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
        // Asked from the library's thread whether the program may close now; unset: it may.
        std::function<bool()> canShutdown;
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
    // The entry points, in the order they are looked up.
    enum EEntryPoint
    {
        INIT,
        CLEANUP,
        SET_APPCAST_URL,
        SET_DSA_PUB_PEM,
        SET_APP_DETAILS,
        SET_HTTP_HEADER,
        SET_REGISTRY_PATH,
        SET_AUTOMATIC_CHECK_FOR_UPDATES,
        GET_AUTOMATIC_CHECK_FOR_UPDATES,
        SET_UPDATE_CHECK_INTERVAL,
        GET_UPDATE_CHECK_INTERVAL,
        GET_LAST_CHECK_TIME,
        SET_CAN_SHUTDOWN_CALLBACK,
        SET_SHUTDOWN_REQUEST_CALLBACK,
        CHECK_UPDATE_WITH_UI,
        ENTRY_POINT_COUNT
    };

    template <typename Fn>
    Fn Entry(EEntryPoint entry) const
    {
        return reinterpret_cast<Fn>(m_entry[entry]);
    }

    bool ResolveEntryPoints();

    QLibrary m_library;
    std::array<QFunctionPointer, ENTRY_POINT_COUNT> m_entry{};
    bool m_available = false;
    bool m_initialised = false;
};
