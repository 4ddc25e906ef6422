#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/servop.h"

// The service operations by code: 0 "Корректировка даты/времени", 1 "Установка даты/времени",
// 5 "Управление передвижением клапана".
class CDlgServOp : public CDlgDoCurOp
{
    Q_OBJECT
public:
    CDlgServOp(const CParamTaskIO& task, int opCode, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurOp(task, sink, parent), m_op(task, opCode)
    {
    }

    void SetTimeToSet(int64_t time, bool ownTime) { m_op.SetTimeToSet(time, ownTime); }
    void SetFlapMove(double stroke, bool systemB) { m_op.SetFlapMove(stroke, systemB); }
    void SetComputerClock(std::function<int64_t()> clock) { m_op.SetComputerClock(std::move(clock)); }
    int GetOpCode() const { return m_op.GetOpCode(); }
    const CServOp& GetServOp() const { return m_op; }

protected:
    CDeviceOperation& DeviceOperation() override { return m_op; }

private:
    CServOp m_op;
};
