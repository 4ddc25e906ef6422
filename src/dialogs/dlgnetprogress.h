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
        : CDlgDoCurPrg(sink, parent), m_op(group)
    {
    }
    const CPingNetOp& Op() const { return m_op; }

protected:
    COperation& Operation() override { return m_op; }

private:
    CPingNetOp m_op;
};

// "Поиск приборов": the progress window of a device scan; each probe shows in its detail line.
class CDlgScanProgress : public CDlgDoCurPrg
{
    Q_OBJECT
public:
    CDlgScanProgress(const _PARAM_NET_DEV& net, const SScanRequest& request, IMessageSink* sink,
                     QWidget* parent = nullptr)
        : CDlgDoCurPrg(sink, parent), m_op(net, request)
    {
    }
    const CScanNetOp& Op() const { return m_op; }

protected:
    COperation& Operation() override { return m_op; }

private:
    CScanNetOp m_op;
};
