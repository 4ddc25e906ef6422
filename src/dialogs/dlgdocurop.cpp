/*
 * Two progress windows on top of CDlgDoCurPrg that keep a reference to the caller's data: a
 * single-device task, or a group list. The single-device window also reads the identity strings
 * from its device operation.
 */
#include "dialogs/dlgdocurop.h"

CDlgDoCurOp::CDlgDoCurOp(const CParamTaskIO& task, std::unique_ptr<CDeviceOperation> op, IMessageSink* sink,
                         QWidget* parent)
    : CDlgDoCurPrg(std::move(op), sink, parent), m_task(task)
{
}

QString CDlgDoCurOp::GetIdStr()
{
    // The constructor only accepts a CDeviceOperation, so the stored operation can be downcast to
    // one.
    return static_cast<CDeviceOperation&>(Operation()).GetIdStr();
}

QString CDlgDoCurOp::GetSerNum()
{
    return static_cast<CDeviceOperation&>(Operation()).GetSerNum();
}

CDlgDoCurOpGroup::CDlgDoCurOpGroup(const CArrayEx<_PARAM_IO_OBJ>& objects, std::unique_ptr<COperation> op,
                                   IMessageSink* sink, QWidget* parent)
    : CDlgDoCurPrg(std::move(op), sink, parent), m_objects(objects)
{
}
