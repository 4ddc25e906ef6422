#include "dialogs/dlgdocurop.h"

#include "operations/deviceoperation.h"

CDlgDoCurOp::CDlgDoCurOp(const CParamTaskIO& task, IMessageSink* sink, QWidget* parent)
    : CDlgDoCurPrg(sink, parent), m_task(task)
{
}

QString CDlgDoCurOp::GetIdStr()
{
    return DeviceOperation().GetIdStr();
}

QString CDlgDoCurOp::GetSerNum()
{
    return DeviceOperation().GetSerNum();
}

COperation& CDlgDoCurOp::Operation()
{
    return DeviceOperation();
}

CDlgDoCurOpGroup::CDlgDoCurOpGroup(const CArrayEx<_PARAM_IO_OBJ>& objects, IMessageSink* sink, QWidget* parent)
    : CDlgDoCurPrg(sink, parent), m_objects(objects)
{
}
