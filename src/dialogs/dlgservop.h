/*
 * A progress dialog for one service operation: it gives its base a CServOp built from the task and
 * operation code, and forwards the time, valve-move and clock settings and the code query to that
 * object.
 */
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
        : CDlgDoCurOp(task, std::make_unique<CServOp>(task, opCode), sink, parent)
    {
    }

    void SetTimeToSet(int64_t time, bool ownTime) { Op().SetTimeToSet(time, ownTime); }
    void SetFlapMove(double stroke, bool systemB) { Op().SetFlapMove(stroke, systemB); }
    void SetComputerClock(std::function<int64_t()> clock) { Op().SetComputerClock(std::move(clock)); }
    int GetOpCode() const { return Op().GetOpCode(); }
    const CServOp& GetServOp() const { return Op(); }

private:
    // The downcast holds because the constructor hands the base a CServOp as its operation.
    CServOp& Op() { return static_cast<CServOp&>(Operation()); }
    const CServOp& Op() const { return static_cast<const CServOp&>(Operation()); }
};
