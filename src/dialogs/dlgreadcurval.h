#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/readcurvalop.h"

// "Чтение текущих данных": the current values record of the task's model.
class CDlgReadCurVal : public CDlgDoCurOp
{
    Q_OBJECT
public:
    CDlgReadCurVal(const CParamTaskIO& task, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurOp(task, std::make_unique<CReadCurValOp>(task), sink, parent)
    {
    }

    int64_t GetReadTime() const { return Op().GetReadTime(); }
    int64_t GetDeviceTime() const { return Op().GetDeviceTime(); }
    // The record in host order (32, 64 or 76 bytes by model).
    const QByteArray& GetRecord() const { return Op().GetRecord(); }

private:
    CReadCurValOp& Op() { return static_cast<CReadCurValOp&>(Operation()); }
    const CReadCurValOp& Op() const { return static_cast<const CReadCurValOp&>(Operation()); }
};
