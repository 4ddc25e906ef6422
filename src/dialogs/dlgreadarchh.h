#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/readarchhop.h"

// "Чтение часовых архивов": a span of the hourly archive; the records arrive in the frame's
// received data, 34 bytes a slot. Over a modem at most 4 records go in one request.
class CDlgReadArchH : public CDlgDoCurOp
{
    Q_OBJECT
public:
    CDlgReadArchH(const CParamTaskIO& task, int64_t lastHour, uint16_t hours, IMessageSink* sink,
                  QWidget* parent = nullptr)
        : CDlgDoCurOp(task, sink, parent), m_op(task, lastHour, hours)
    {
    }

    uint16_t GetRecordsRead() const { return m_op.GetRecordsRead(); }
    const QByteArray& GetReceivedData() { return Frame().ReceivedData(); }
    // Whole records that arrived before a failure or a cancel (see CReadArchHOp).
    const QByteArray& GetKeptData() const { return m_op.GetKeptData(); }
    unsigned GetKeptCount() const { return m_op.GetKeptCount(); }
    uint16_t GetHoursWanted() const { return m_op.GetHoursWanted(); }

protected:
    CDeviceOperation& DeviceOperation() override { return m_op; }

private:
    CReadArchHOp m_op;
};
