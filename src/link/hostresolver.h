#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sys/socket.h>
#include <vector>

class CWakeEvent;

// One address a host name stands for, ready for connect().
struct SResolvedAddress
{
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// Turns an IP address or host name into addresses for a TCP connect. A dotted (or IPv6)
// address needs no name server and is answered at once; a name is looked up on a thread of
// its own so that the caller can give up at its deadline or on Cancel without waiting for a
// slow name server. An abandoned lookup ends in the background and frees what it holds.
class CHostResolver
{
public:
    enum class EResult
    {
        Resolved,
        Failed,       // the error is one of the socket numbers (ESocketError)
        Interrupted,  // deadline passed or the running flag was cleared
    };

    // deadlineMs is a steady-clock time in ms; wake (may be null) wakes the wait on Cancel;
    // the running flag is looked at at least every stepMs.
    static EResult Resolve(const QByteArray& host, uint16_t port, int64_t deadlineMs,
                           const std::atomic<int>* running, const CWakeEvent* wake, int stepMs,
                           std::vector<SResolvedAddress>& out, int& error);

    // The socket error number of a failed name lookup (a getaddrinfo code).
    static int LookupError(int gaiCode, int systemError);

    // The lookup of names (not of addresses): getaddrinfo unless replaced. Tests replace it
    // to play a slow name server, which a machine without network cannot provide. Returns a
    // getaddrinfo code. An empty function restores the system's.
    using NameLookup = std::function<int(const QByteArray& host, uint16_t port,
                                         std::vector<SResolvedAddress>& out)>;
    static void SetNameLookup(NameLookup lookup);
};
