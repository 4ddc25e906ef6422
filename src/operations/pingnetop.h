#pragma once

#include "device/paramtaskio.h"
#include "operations/deviceoperation.h"

#include <QString>

#include <vector>

// What the connection test found for one device of the network.
struct SPingDevResult
{
    _PARAM_IO_DEVICE dev;   // the device as the network holds it
    int answers = 0;        // of kPingRequests identification requests
    double minMs = 0;       // reply times of the answered requests
    double meanMs = 0;
    double maxMs = 0;
    QString idStr;          // what came back
    QString model;
    QString serNum;
    bool modelMatches = false;   // the identification is of the stored model
    bool serialMatches = false;  // the serial number read is the stored one
    QString error;          // the last reason of a request that went unanswered
};

// The connection test of one network: opens its line once and asks each of its devices for
// its identification three times and for its serial number once. Reads only, stores nothing.
// Ends with success unless cancelled: a line that cannot be opened is a result too (see
// IsOpened and the verdict).
class CPingNetOp : public COperation
{
public:
    static constexpr int kPingRequests = 3;

    explicit CPingNetOp(const _PARAM_IO_NET_DEVICE_GROUP& group);
    QString GetCaption() const override;
    int DoWork(COperationFrame& frame) override;

    void SetChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

    const std::vector<SPingDevResult>& GetResults() const { return m_results; }
    bool IsOpened() const { return m_opened; }
    const QString& GetOpenError() const { return m_openError; }
    // The slowest reply of any device, 0 when none answered.
    double SlowestReplyMs() const;
    // One line for the network: how many devices answered.
    QString VerdictText() const;
    // A suggestion when replies come close to the network's answer timeout; empty otherwise.
    QString SuggestionText() const;
    // The answer timeout to suggest (see SuggestAnswerTimeout); 0 when nothing answered.
    uint32_t SuggestedTimeout() const;
    // Whether the slowest reply took more than half the network's answer timeout.
    bool RepliesAreSlow() const;

private:
    SPingDevResult PingDevice(COperationFrame& frame, CParamTaskIO& task, CChannelIOBase* conn,
                              const _PARAM_IO_DEVICE& dev);

    const _PARAM_IO_NET_DEVICE_GROUP& m_group;
    ChannelFactory m_factory;
    std::vector<SPingDevResult> m_results;
    bool m_opened = false;
    QString m_openError;
};
