#pragma once

#include "device/paramtaskio.h"
#include "operations/deviceoperation.h"
#include "operations/networkrunner.h"
#include "operations/readallresults.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CChannelIOBase;
class CNetworkContext;
class CReadAllWriter;
struct SReadAllDeviceData;

// Where one network of "Считать всё" stands.
struct SReadAllNetProgress
{
    QString device;      // the device being read: model and serial number
    QString step;        // the read under way
    unsigned hours = 0;  // archive hours read on this network so far
    int errors = 0;      // devices of this network that failed so far
};

// A front end's view of "Считать всё": the runner's per-network calls and each network's
// progress, all on the network's worker thread.
class IReadAllObserver : public INetworkRunObserver
{
public:
    virtual void OnNetworkProgress(int /*index*/, const SReadAllNetProgress& /*progress*/) {}
};

// The networks of a group list in the tree's order, as the runner numbers them.
std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> ListNetworks(const CArrayEx<_PARAM_IO_OBJ>& objects);

// "Считать всё": for every device of the group list its current values, the archive hours
// since the newest stored one (at most the model's capacity) and its settings, each stored
// as the single reads store it, through one writer on a database connection of its own.
// Networks on different lines are read side by side (one connection, or one call, each), the
// devices of a network one after another. A device that fails does not stop its network; a
// network whose line fails is reported once. Cancel keeps what was read.
class CReadAllOp : public COperation
{
public:
    CReadAllOp(const CArrayEx<_PARAM_IO_OBJ>& objects, QString dbPath);
    ~CReadAllOp() override;
    QString GetCaption() const override;
    int DoWork(COperationFrame& frame) override;

    const CReadAllNetMap& GetNetResults() const { return m_netResults; }
    const CReadAllDevMap& GetDevResults() const { return m_devResults; }
    // Devices whose result says it did not end "выполнено" (unread ones included).
    int CountFailed() const;

    void SetChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }
    void SetParallel(bool parallel) { m_parallel = parallel; }
    void SetObserver(IReadAllObserver* observer) { m_observer = observer; }
    // Called on the writer thread when a device's data has been stored.
    void SetStoredHandler(std::function<void(int idDev, bool stored)> handler) { m_onStored = std::move(handler); }
    // The computer's clock; tests give a fixed one.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

private:
    struct SNetworkWork;
    void ReadNetwork(CNetworkContext& ctx, SNetworkWork& work) const;
    SReadAllDevResult ReadDevice(CNetworkContext& ctx, SNetworkWork& work, CParamTaskIO& task,
                                 CChannelIOBase* conn, const _PARAM_IO_DEVICE& dev) const;

    const CArrayEx<_PARAM_IO_OBJ>& m_objects;
    QString m_dbPath;
    ChannelFactory m_factory;
    bool m_parallel = true;
    IReadAllObserver* m_observer = nullptr;
    std::function<void(int, bool)> m_onStored;
    std::function<int64_t()> m_clock;
    CReadAllNetMap m_netResults;
    CReadAllDevMap m_devResults;
};
