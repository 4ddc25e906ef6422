#pragma once

#include "device/paramtaskio.h"
#include "operations/deviceoperation.h"
#include "operations/statusresults.h"

class CNetworkContext;
class INetworkRunObserver;

// The status check: every device of the group list, with one connection per network, is
// asked for its identity and its state word. Networks on different lines are checked side by
// side unless told to go one at a time; the results are the same either way. Failures of
// networks and devices go into the results; the check itself ends with success unless it is
// cancelled.
class CCheckStatDevOp : public COperation
{
public:
    explicit CCheckStatDevOp(const CArrayEx<_PARAM_IO_OBJ>& objects);
    QString GetCaption() const override;
    QString JournalDetail() const override;
    int DoWork(COperationFrame& frame) override;

    const CCheckStatNetMap& GetNetResults() const { return m_netResults; }
    const CCheckStatDevMap& GetDevResults() const { return m_devResults; }

    void SetChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }
    // The pause before the end message; tests shorten it.
    void SetEndPause(unsigned ms) { m_endPauseMs = ms; }
    // Networks side by side (the default) or one at a time in the tree's order.
    void SetParallel(bool parallel) { m_parallel = parallel; }
    // Told when each network starts and ends and what it is doing; null for nobody.
    void SetObserver(INetworkRunObserver* observer) { m_observer = observer; }

private:
    void CheckNetwork(CNetworkContext& ctx, const _PARAM_IO_NET_DEVICE_GROUP& group,
                      _RESULT_CHECK_STATUS_NET& netResult, CCheckStatDevMap& devResults) const;
    _RESULT_CHECK_STATUS_DEV CheckDevice(CNetworkContext& ctx, CParamTaskIO& task, CChannelIOBase* conn,
                                         const _PARAM_IO_DEVICE& dev) const;

    const CArrayEx<_PARAM_IO_OBJ>& m_objects;
    ChannelFactory m_factory;
    unsigned m_endPauseMs = 700;
    bool m_parallel = true;
    INetworkRunObserver* m_observer = nullptr;
    CCheckStatNetMap m_netResults;
    CCheckStatDevMap m_devResults;
};
