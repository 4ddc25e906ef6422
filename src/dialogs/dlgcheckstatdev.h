#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/checkstatdevop.h"

// "Проверка состояния приборов": every device of the group list, networks on different lines side by
// side unless told otherwise. Ends
// with 1 when every object was visited and 2 when cancelled; failures go into the results.
class CDlgCheckStatDev : public CDlgDoCurOpGroup
{
    Q_OBJECT
public:
    CDlgCheckStatDev(const CArrayEx<_PARAM_IO_OBJ>& objects, IMessageSink* sink, QWidget* parent = nullptr)
        : CDlgDoCurOpGroup(objects, std::make_unique<CCheckStatDevOp>(objects), sink, parent)
    {
    }

    const CCheckStatNetMap& GetNetResults() const { return Op().GetNetResults(); }
    const CCheckStatDevMap& GetDevResults() const { return Op().GetDevResults(); }
    // Tests shorten the pause before the end.
    void SetEndPause(unsigned ms) { Op().SetEndPause(ms); }
    void SetParallel(bool parallel) { Op().SetParallel(parallel); }

private:
    CCheckStatDevOp& Op() { return static_cast<CCheckStatDevOp&>(Operation()); }
    const CCheckStatDevOp& Op() const { return static_cast<const CCheckStatDevOp&>(Operation()); }
};
