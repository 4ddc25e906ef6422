#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

// Whole frames as they pass over a link, for the traffic monitor and the command line's trace.
// A connection reports each frame it writes, each answer it collects (with how that answer
// ended), stray bytes it drops and the modem's dialogue; subscribers are told on the worker
// thread that moved the bytes. With nobody subscribed, a connection looks at one flag per frame
// and builds nothing.

// What a frame is on the line.
enum class EFrameKind : uint8_t
{
    Request,       // a Modbus request written to the line
    Answer,        // the bytes collected as the answer to the last request
    Stray,         // bytes dropped: left over before a request or behind a complete answer
    ModemCommand,  // an AT command (or the escape) written to the modem
    ModemReply,    // what the modem said
};

// How a received frame ended.
enum class EFrameEnd : uint8_t
{
    Written,   // a frame this side wrote
    Complete,  // by its own length
    Silence,   // the line fell silent
    Nothing,   // no byte within the answer timeout (the frame is empty)
    Broken,    // the wait or read failed, or the operation was cancelled, with bytes taken in
};

// Who is talking: set by the device protocol on its connection for the frames that follow.
struct SFrameSource
{
    QString device;   // the device as the user knows it ("RZK-05M-32 № 000777")
    int model = 0;    // type_dev
    int mode = 1;     // framing: 0 ASCII, 1 RTU
};

struct SLinkFrame
{
    QDateTime time;           // when the frame was complete (local wall clock)
    int64_t silenceUs = 0;    // quiet time on this connection before the frame began
    EFrameKind kind = EFrameKind::Request;
    EFrameEnd end = EFrameEnd::Written;
    QByteArray bytes;
    QByteArray request;       // for an answer: the request it answers (empty if none)
    SFrameSource source;

    bool IsSent() const { return kind == EFrameKind::Request || kind == EFrameKind::ModemCommand; }
};

class IFrameObserver
{
public:
    virtual ~IFrameObserver() = default;
    // Called on the worker thread of the connection; must not block for long.
    virtual void OnFrame(const SLinkFrame& frame) = 0;
};

// The process-wide list of subscribers.
namespace FrameObservers
{
// Adds a subscriber; it stays until Unsubscribe. A subscriber is kept alive while a frame is
// being handed to it, so Unsubscribe may come from any thread at any time.
void Subscribe(const std::shared_ptr<IFrameObserver>& observer);
void Unsubscribe(const IFrameObserver* observer);
// True while anybody listens: the one check a connection makes per frame.
bool Any();
// Hands a frame to every subscriber.
void Publish(const SLinkFrame& frame);
}  // namespace FrameObservers
