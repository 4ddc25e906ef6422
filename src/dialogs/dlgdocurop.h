#pragma once

#include "device/paramtaskio.h"
#include "dialogs/dlgdocurprg.h"
#include "operations/deviceoperation.h"

// The progress window of an operation on one device (the caller's task record, which must
// outlive the window). Its caption is the operation's.
class CDlgDoCurOp : public CDlgDoCurPrg
{
    Q_OBJECT
public:
    CDlgDoCurOp(const CParamTaskIO& task, std::unique_ptr<CDeviceOperation> op, IMessageSink* sink,
                QWidget* parent = nullptr);

    const CParamTaskIO& GetTask() const { return m_task; }
    // What the identity checks read.
    QString GetIdStr();
    QString GetSerNum();

private:
    const CParamTaskIO& m_task;
};

// The progress window of an operation over a group list of objects, networks and devices.
class CDlgDoCurOpGroup : public CDlgDoCurPrg
{
    Q_OBJECT
public:
    CDlgDoCurOpGroup(const CArrayEx<_PARAM_IO_OBJ>& objects, std::unique_ptr<COperation> op, IMessageSink* sink,
                     QWidget* parent = nullptr);

    const CArrayEx<_PARAM_IO_OBJ>& GetObjects() const { return m_objects; }

private:
    const CArrayEx<_PARAM_IO_OBJ>& m_objects;
};
