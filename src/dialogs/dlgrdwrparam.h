#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/rdwrparamop.h"

// "Чтение параметров прибора" without marked groups, "Запись параметров прибора" with: the
// marked groups are written and read back.
class CDlgRdWrParam : public CDlgDoCurOp
{
    Q_OBJECT
public:
    CDlgRdWrParam(const CParamTaskIO& task, const SParamGroupSet& toWrite, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurOp(task, sink, parent), m_op(task, toWrite)
    {
    }

    bool IsReadMode() const { return m_op.IsReadMode(); }
    int64_t GetReadTime() const { return m_op.GetReadTime(); }
    const SParamGroupSet& GetGroups() const { return m_op.GetGroups(); }

protected:
    CDeviceOperation& DeviceOperation() override { return m_op; }

private:
    CRdWrParamOp m_op;
};
