/*
 * Resolves a host for a TCP connect. Resolve first tries the text as a numeric address; for a name
 * it starts a detached thread that runs the current name lookup, stores the outcome in an SLookup
 * shared with the caller and signals its event. The caller polls that event and the cancel event
 * in steps, and gives up at the deadline or when the running flag is cleared. An abandoned thread
 * finishes alone, and the shared pointer then frees the record.
 */
#include "link/hostresolver.h"

#include "link/socketex.h"
#include "link/wakeevent.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <system_error>
#include <thread>

namespace
{

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What a lookup thread hands back; shared, so an abandoned lookup can still finish.
struct SLookup
{
    std::mutex lock;
    bool done = false;
    int gaiCode = 0;
    int systemError = 0;
    std::vector<SResolvedAddress> addresses;
    CWakeEvent finished;
};

int Lookup(const QByteArray& host, const QByteArray& service, int flags,
           std::vector<SResolvedAddress>& out, int& systemError)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    // errno is kept only for EAI_SYSTEM, where it holds the cause.
    systemError = rc == EAI_SYSTEM ? errno : 0;
    if (rc != 0)
        return rc;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        // An address longer than sockaddr_storage is skipped; if nothing is left the lookup
        // returns EAI_NONAME, as for an unknown host.
        if (ai->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SResolvedAddress a;
        std::memcpy(&a.address, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        a.family = ai->ai_family;
        out.push_back(a);
    }
    ::freeaddrinfo(list);
    return out.empty() ? EAI_NONAME : 0;
}

std::mutex g_lookupLock;
CHostResolver::NameLookup g_nameLookup;

CHostResolver::NameLookup CurrentNameLookup()
{
    std::lock_guard guard(g_lookupLock);
    if (g_nameLookup)
        return g_nameLookup;
    return [](const QByteArray& host, uint16_t port, std::vector<SResolvedAddress>& out) {
        int systemError = 0;
        const int rc = Lookup(host, QByteArray::number(port), 0, out, systemError);
        // The lookup thread reads errno after this returns, so the saved value is put back.
        if (rc == EAI_SYSTEM)
            errno = systemError;
        return rc;
    };
}

}  // namespace

void CHostResolver::SetNameLookup(NameLookup lookup)
{
    std::lock_guard guard(g_lookupLock);
    g_nameLookup = std::move(lookup);
}

int CHostResolver::LookupError(int gaiCode, int systemError)
{
    switch (gaiCode) {
    case 0: return SOCKERR_NONE;
    case EAI_AGAIN: return SOCKERR_NAME_SERVER_SILENT;
    case EAI_FAIL: return SOCKERR_NAME_SERVER_FAILED;
    case EAI_MEMORY: return SOCKERR_NO_BUFFERS;
    // EAI_SYSTEM without an errno value maps to SOCKERR_INVALID_ARG.
    case EAI_SYSTEM: return systemError ? MapSocketError(systemError) : SOCKERR_INVALID_ARG;
    default: return SOCKERR_INVALID_ARG;  // no such host, or no address of a usable kind
    }
}

CHostResolver::EResult CHostResolver::Resolve(const QByteArray& host, uint16_t port,
                                              int64_t deadlineMs, const std::atomic<int>* running,
                                              const CWakeEvent* wake, int stepMs,
                                              std::vector<SResolvedAddress>& out, int& error)
{
    out.clear();
    error = SOCKERR_NONE;
    const QByteArray service = QByteArray::number(port);
    int systemError = 0;
    if (Lookup(host, service, AI_NUMERICHOST, out, systemError) == 0)
        return EResult::Resolved;
    out.clear();

    auto lookup = std::make_shared<SLookup>();
    const NameLookup nameLookup = CurrentNameLookup();
    try {
        // The thread gets copies of the host, the port and the lookup function plus a share of
        // SLookup, so nothing it uses ends with this call.
        std::thread([lookup, nameLookup, host, port] {
            std::vector<SResolvedAddress> addresses;
            const int rc = nameLookup(host, port, addresses);
            const int sysError = rc == EAI_SYSTEM ? errno : 0;
            std::lock_guard guard(lookup->lock);
            lookup->gaiCode = rc;
            lookup->systemError = sysError;
            lookup->addresses = std::move(addresses);
            lookup->done = true;
            lookup->finished.Signal();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: look the name up here, without a deadline.
        const int rc = nameLookup(host, port, out);
        error = LookupError(rc, rc == EAI_SYSTEM ? errno : 0);
        return rc == 0 ? EResult::Resolved : EResult::Failed;
    }

    for (;;) {
        {
            std::lock_guard guard(lookup->lock);
            if (lookup->done) {
                out = lookup->addresses;
                error = LookupError(lookup->gaiCode, lookup->systemError);
                return lookup->gaiCode == 0 ? EResult::Resolved : EResult::Failed;
            }
        }
        const int64_t left = deadlineMs - NowMs();
        // Tested after the done check, so a lookup that finished just as the deadline passed is
        // still taken.
        if (left <= 0 || (running && running->load() == 0)) {
            error = SOCKERR_INTERRUPTED;
            return EResult::Interrupted;
        }
        // A null wake gives fd -1, which poll ignores. Each wait lasts at most stepMs: with 2500
        // ms left and a step of 100, it waits 100.
        pollfd fds[2] = {{lookup->finished.Fd(), POLLIN, 0}, {wake ? wake->Fd() : -1, POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left, stepMs)));
        // Cancel, or a Cancel refused meanwhile: the flag tells which.
        if (wake)
            wake->Drain();
    }
}
