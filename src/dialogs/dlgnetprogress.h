#pragma once

#include "dialogs/dlgdocurprg.h"
#include "operations/pingnetop.h"
#include "operations/scannetop.h"

// "Проверка связи": the progress window of a network's connection test.
class CDlgPingNet : public CDlgDoCurPrg
{
    Q_OBJECT
public:
    CDlgPingNet(const _PARAM_IO_NET_DEVICE_GROUP& group, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurPrg(std::make_unique<CPingNetOp>(group), sink, parent)
    {
    }
    const CPingNetOp& Op() const { return static_cast<const CPingNetOp&>(Operation()); }
};

// "Поиск приборов": the progress window of a device scan; each probe shows in its detail line.
class CDlgScanProgress : public CDlgDoCurPrg
{
    Q_OBJECT
public:
    CDlgScanProgress(const _PARAM_NET_DEV& net, const SScanRequest& request, IMessageSink* sink,
                     QWidget* parent = nullptr)
        : CDlgDoCurPrg(std::make_unique<CScanNetOp>(net, request), sink, parent)
    {
    }
    const CScanNetOp& Op() const { return static_cast<const CScanNetOp&>(Operation()); }
};
