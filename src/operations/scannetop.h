#pragma once

#include "link/netparam.h"
#include "operations/deviceoperation.h"
#include "operations/linesettings.h"

#include <QString>

#include <vector>

// A device that answered the scan.
struct SFoundDevice
{
    int address = 0;
    int type_dev = 0;      // 0 when the identification is of none of our models
    QString model;
    QString serNum;
    QString idStr;
    double replyMs = 0;
    SLineSettings settings;  // the line settings it answered in
};

// The slowest reply among the devices, 0 when there are none.
double SlowestReplyMs(const std::vector<SFoundDevice>& found);

// What the scan is asked to do.
struct SScanRequest
{
    int from = 1;
    int to = 247;
    uint32_t probeMs = 0;  // answer timeout of each probe; 0: the network's own
    bool sweep = false;    // also try the other line settings (serial line and modem only)
};

// The device scan of one network: asks every address of a range for its identification, in
// the network's own line settings and, with the sweep, in every other one (see
// ScanSettingsOrder) until a setting brings an answer: that setting is the line's, and no
// further setting is tried. Reads only, stores nothing. Cancel
// ends it with what was found so far.
class CScanNetOp : public COperation
{
public:
    CScanNetOp(const _PARAM_NET_DEV& net, const SScanRequest& request);
    QString GetCaption() const override;
    int DoWork(COperationFrame& frame) override;

    void SetChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

    const std::vector<SFoundDevice>& GetFound() const { return m_found; }
    // Settings the scan has tried (fully or up to the first answer).
    int GetSettingsTried() const { return m_settingsTried; }
    // Addresses asked, in all settings together.
    int GetProbeCount() const { return m_probes; }
    // The line settings the devices answered in, when they are not the network's own.
    bool FoundOtherSettings() const;
    // The slowest reply of a found device, 0 when none.
    double SlowestReplyMs() const;

private:
    // Opens the line in the settings; false when it cannot be opened (the reason is the
    // frame's last error).
    std::unique_ptr<CChannelIOBase> OpenLine(COperationFrame& frame, const SLineSettings& settings,
                                             CParamTaskIO& task);
    // Asks every address of the range; true when any answered.
    bool ScanRange(COperationFrame& frame, CChannelIOBase* conn, CParamTaskIO& task, const SLineSettings& settings);

    _PARAM_NET_DEV m_net;
    SScanRequest m_request;
    ChannelFactory m_factory;
    std::vector<SFoundDevice> m_found;
    int m_settingsTried = 0;
    int m_probes = 0;
};
