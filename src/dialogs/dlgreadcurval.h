#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/readcurvalop.h"

// "Чтение текущих данных": the current values record of the task's model.
class CDlgReadCurVal : public CDlgDoCurOp
{
    Q_OBJECT
public:
    CDlgReadCurVal(const CParamTaskIO& task, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurOp(task, sink, parent), m_op(task)
    {
    }

    int64_t GetReadTime() const { return m_op.GetReadTime(); }
    int64_t GetDeviceTime() const { return m_op.GetDeviceTime(); }
    // The record in host order (32, 64 or 76 bytes by model).
    const QByteArray& GetRecord() const { return m_op.GetRecord(); }

protected:
    CDeviceOperation& DeviceOperation() override { return m_op; }

private:
    CReadCurValOp m_op;
};
