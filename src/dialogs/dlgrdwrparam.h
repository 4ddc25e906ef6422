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
        : CDlgDoCurOp(task, std::make_unique<CRdWrParamOp>(task, toWrite), sink, parent)
    {
    }

    bool IsReadMode() const { return Op().IsReadMode(); }
    int64_t GetReadTime() const { return Op().GetReadTime(); }
    const SParamGroupSet& GetGroups() const { return Op().GetGroups(); }

private:
    CRdWrParamOp& Op() { return static_cast<CRdWrParamOp&>(Operation()); }
    const CRdWrParamOp& Op() const { return static_cast<const CRdWrParamOp&>(Operation()); }
};
