#pragma once

#include "device/paramtaskio.h"
#include "operations/deviceoperation.h"
#include "operations/statusresults.h"

// The status check: every device of the group list, network by network with one connection
// per network, is asked for its identity and its state word. Failures of networks and
// devices go into the results; the check itself ends with success unless it is cancelled.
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

private:
    void CheckNetwork(COperationFrame& frame, const _PARAM_IO_NET_DEVICE_GROUP& group);
    _RESULT_CHECK_STATUS_DEV CheckDevice(COperationFrame& frame, CParamTaskIO& task, CChannelIOBase* conn,
                                         const _PARAM_IO_DEVICE& dev);

    const CArrayEx<_PARAM_IO_OBJ>& m_objects;
    ChannelFactory m_factory;
    unsigned m_endPauseMs = 700;
    CCheckStatNetMap m_netResults;
    CCheckStatDevMap m_devResults;
};
