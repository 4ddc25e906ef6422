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
        : CDlgDoCurOpGroup(objects, sink, parent), m_op(objects)
    {
    }

    const CCheckStatNetMap& GetNetResults() const { return m_op.GetNetResults(); }
    const CCheckStatDevMap& GetDevResults() const { return m_op.GetDevResults(); }
    // Tests shorten the pause before the end.
    void SetEndPause(unsigned ms) { m_op.SetEndPause(ms); }
    void SetParallel(bool parallel) { m_op.SetParallel(parallel); }

protected:
    COperation& Operation() override { return m_op; }

private:
    CCheckStatDevOp m_op;
};
