/*
 * Loads the update library, resolves its fifteen entry points by name and drives it. The
 * constructor loads the library and resolves the entry points, or unloads it when any is missing.
 * Start passes the feed, the registry path, the details and two callbacks, then calls INIT once.
 * Cleanup, also run by the destructor, undoes the start. The callbacks are plain functions that
 * reach the program's handlers through globals guarded by a mutex, set in Start and cleared in
 * Cleanup.
 */
#include "winsparkledll.h"

#include <QCoreApplication>
#include <QDir>

#include <iterator>
#include <mutex>

namespace {

// The library's callbacks carry no context, so the program's shutdown handler is kept here.
// The library may call from a thread of its own: the handler is posted to the application's
// thread, as a posted close message would be.
std::mutex g_shutdownMutex;
// Both handlers are read and written only while g_shutdownMutex is held.
std::function<void()> g_onShutdownRequest;
std::function<bool()> g_canShutdown;

void SetShutdownHandlers(std::function<void()> handler, std::function<bool()> canShutdown)
{
    const std::lock_guard lock(g_shutdownMutex);
    g_onShutdownRequest = std::move(handler);
    g_canShutdown = std::move(canShutdown);
}

int CanShutdown()
{
    const std::lock_guard lock(g_shutdownMutex);
    // With no handler the answer is 1, meaning yes. The handler runs under the lock, so it cannot
    // run while SetShutdownHandlers replaces or clears it.
    return !g_canShutdown || g_canShutdown() ? 1 : 0;
}

void RequestShutdown()
{
    std::function<void()> handler;
    {
        const std::lock_guard lock(g_shutdownMutex);
        // Copied under the lock, so a later Cleanup can clear the global while the copy taken here
        // stays intact.
        handler = g_onShutdownRequest;
    }
    if (!handler)
        return;
    // Queued to the application object, so the handler runs on that object's thread. Without an
    // application object it runs at once, on the calling thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, handler, Qt::QueuedConnection);
    else
        handler();
}

// ResolveEntryPoints fills m_entry by position, so each name's place in this list is the index
// that Entry uses for it. The static_assert checks only the count.
const char* const ENTRY_POINT_NAMES[] = {
    "win_sparkle_init",
    "win_sparkle_cleanup",
    "win_sparkle_set_appcast_url",
    "win_sparkle_set_dsa_pub_pem",
    "win_sparkle_set_app_details",
    "win_sparkle_set_http_header",
    "win_sparkle_set_registry_path",
    "win_sparkle_set_automatic_check_for_updates",
    "win_sparkle_get_automatic_check_for_updates",
    "win_sparkle_set_update_check_interval",
    "win_sparkle_get_update_check_interval",
    "win_sparkle_get_last_check_time",
    "win_sparkle_set_can_shutdown_callback",
    "win_sparkle_set_shutdown_request_callback",
    "win_sparkle_check_update_with_ui",
};

using FnVoid = void (*)();
using FnText = void (*)(const char*);
using FnDetails = void (*)(const wchar_t*, const wchar_t*, const wchar_t*);
using FnSetCanShutdown = void (*)(int (*)());
using FnSetShutdownRequest = void (*)(void (*)());

bool IsBareName(const QString& library)
{
    // A name with no slash or backslash is tried in the program's folder first.
    return !library.contains(u'/') && !library.contains(u'\\');
}

}  // namespace

CWinSparkleDLL::CWinSparkleDLL(const QString& library)
{
    bool loaded = false;
    // applicationDirPath needs an application object, so without one only the name as given is
    // tried.
    if (IsBareName(library) && QCoreApplication::instance()) {
        m_library.setFileName(QDir(QCoreApplication::applicationDirPath()).filePath(library));
        loaded = m_library.load();
    }
    if (!loaded) {
        m_library.setFileName(library);
        // The fallback loads the name as given, leaving the search to the library loader.
        loaded = m_library.load();
    }
    if (!loaded)
        return;
    m_available = ResolveEntryPoints();
    if (!m_available) {
        // If any entry point is missing, all pointers are dropped and the library is unloaded, so
        // State reports NOT_AVAILABLE.
        m_entry.fill(nullptr);
        m_library.unload();
    }
}

CWinSparkleDLL::~CWinSparkleDLL()
{
    // Cleanup comes first because it calls the CLEANUP entry point, which must still be loaded.
    Cleanup();
    if (m_available) {
        m_entry.fill(nullptr);
        m_library.unload();
    }
}

bool CWinSparkleDLL::ResolveEntryPoints()
{
    static_assert(std::size(ENTRY_POINT_NAMES) == ENTRY_POINT_COUNT);
    for (int n = 0; n < ENTRY_POINT_COUNT; ++n) {
        m_entry[n] = m_library.resolve(ENTRY_POINT_NAMES[n]);
        if (!m_entry[n])
            return false;
    }
    return true;
}

CWinSparkleDLL::EState CWinSparkleDLL::State() const
{
    if (!m_available)
        return NOT_AVAILABLE;
    return m_initialised ? INITIALISED : LOADED;
}

void CWinSparkleDLL::Start(const SStart& start)
{
    // Start runs only once: after INIT, State is INITIALISED and later calls return here.
    if (State() != LOADED)
        return;
    Entry<FnText>(SET_APPCAST_URL)(start.appcastUrl.constData());
    Entry<FnText>(SET_REGISTRY_PATH)(start.registryPath.constData());
    // The temporary wide strings live until this full call ends, so their pointers stay valid
    // while the library reads them.
    Entry<FnDetails>(SET_APP_DETAILS)(start.company.toStdWString().c_str(), start.appName.toStdWString().c_str(),
                                      start.version.toStdWString().c_str());
    // The handlers are stored before the callbacks are registered and before INIT, so a callback
    // never finds them unset.
    SetShutdownHandlers(start.onShutdownRequest, start.canShutdown);
    Entry<FnSetCanShutdown>(SET_CAN_SHUTDOWN_CALLBACK)(CanShutdown);
    Entry<FnSetShutdownRequest>(SET_SHUTDOWN_REQUEST_CALLBACK)(RequestShutdown);
    Entry<FnVoid>(INIT)();
    m_initialised = true;
}

void CWinSparkleDLL::Cleanup()
{
    if (!m_initialised)
        return;
    Entry<FnVoid>(CLEANUP)();
    m_initialised = false;
    // The handlers are cleared only after CLEANUP returns, so a callback made during cleanup still
    // finds them.
    SetShutdownHandlers(nullptr, nullptr);
}
