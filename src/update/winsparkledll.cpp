#include "winsparkledll.h"

#include <QCoreApplication>
#include <QDir>

#include <mutex>

namespace {

// The library's callbacks carry no context, so the program's shutdown handler is kept here.
// The library may call from a thread of its own: the handler is posted to the application's
// thread, as a posted close message would be.
std::mutex g_shutdownMutex;
std::function<void()> g_onShutdownRequest;

void SetShutdownHandler(std::function<void()> handler)
{
    const std::lock_guard lock(g_shutdownMutex);
    g_onShutdownRequest = std::move(handler);
}

int CanShutdown()
{
    return 1;
}

void RequestShutdown()
{
    std::function<void()> handler;
    {
        const std::lock_guard lock(g_shutdownMutex);
        handler = g_onShutdownRequest;
    }
    if (!handler)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, handler, Qt::QueuedConnection);
    else
        handler();
}

template <typename Fn>
bool Resolve(QLibrary& library, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    return slot != nullptr;
}

bool IsBareName(const QString& library)
{
    return !library.contains(u'/') && !library.contains(u'\\');
}

}  // namespace

CWinSparkleDLL::CWinSparkleDLL(const QString& library)
{
    bool loaded = false;
    if (IsBareName(library) && QCoreApplication::instance()) {
        m_library.setFileName(QDir(QCoreApplication::applicationDirPath()).filePath(library));
        loaded = m_library.load();
    }
    if (!loaded) {
        m_library.setFileName(library);
        loaded = m_library.load();
    }
    if (!loaded)
        return;
    m_available = ResolveEntryPoints();
    if (!m_available) {
        m_entry = SEntryPoints();
        m_library.unload();
    }
}

CWinSparkleDLL::~CWinSparkleDLL()
{
    Cleanup();
    if (m_available) {
        m_entry = SEntryPoints();
        m_library.unload();
    }
}

bool CWinSparkleDLL::ResolveEntryPoints()
{
    SEntryPoints& e = m_entry;
    return Resolve(m_library, "win_sparkle_init", e.init) && Resolve(m_library, "win_sparkle_cleanup", e.cleanup) &&
           Resolve(m_library, "win_sparkle_set_appcast_url", e.setAppcastUrl) &&
           Resolve(m_library, "win_sparkle_set_dsa_pub_pem", e.setDsaPubPem) &&
           Resolve(m_library, "win_sparkle_set_app_details", e.setAppDetails) &&
           Resolve(m_library, "win_sparkle_set_http_header", e.setHttpHeader) &&
           Resolve(m_library, "win_sparkle_set_registry_path", e.setRegistryPath) &&
           Resolve(m_library, "win_sparkle_set_automatic_check_for_updates", e.setAutomaticCheckForUpdates) &&
           Resolve(m_library, "win_sparkle_get_automatic_check_for_updates", e.getAutomaticCheckForUpdates) &&
           Resolve(m_library, "win_sparkle_set_update_check_interval", e.setUpdateCheckInterval) &&
           Resolve(m_library, "win_sparkle_get_update_check_interval", e.getUpdateCheckInterval) &&
           Resolve(m_library, "win_sparkle_get_last_check_time", e.getLastCheckTime) &&
           Resolve(m_library, "win_sparkle_set_can_shutdown_callback", e.setCanShutdownCallback) &&
           Resolve(m_library, "win_sparkle_set_shutdown_request_callback", e.setShutdownRequestCallback) &&
           Resolve(m_library, "win_sparkle_check_update_with_ui", e.checkUpdateWithUi);
}

CWinSparkleDLL::EState CWinSparkleDLL::State() const
{
    if (!m_available)
        return NOT_AVAILABLE;
    return m_initialised ? INITIALISED : LOADED;
}

void CWinSparkleDLL::Start(const SStart& start)
{
    if (State() != LOADED)
        return;
    m_entry.setAppcastUrl(start.appcastUrl.constData());
    m_entry.setRegistryPath(start.registryPath.constData());
    m_entry.setAppDetails(start.company.toStdWString().c_str(), start.appName.toStdWString().c_str(),
                          start.version.toStdWString().c_str());
    SetShutdownHandler(start.onShutdownRequest);
    m_entry.setCanShutdownCallback(CanShutdown);
    m_entry.setShutdownRequestCallback(RequestShutdown);
    m_entry.init();
    m_initialised = true;
}

void CWinSparkleDLL::Cleanup()
{
    if (!m_initialised)
        return;
    m_entry.cleanup();
    m_initialised = false;
    SetShutdownHandler(nullptr);
}
