#pragma once

#include "operations/deviceoperation.h"

#include <QByteArray>

#include <cstdint>

// Reads the current values block of a model into `record` in host order; true with an empty
// record for an unknown model. A block of the wrong size fails without a text of its own.
bool ReadCurValRecord(CDeviceIO_RZK& dev, int type_dev, QByteArray& record);

// Reads the current values block of a device.
class CReadCurValOp : public CDeviceOperation
{
public:
    using CDeviceOperation::CDeviceOperation;
    QString GetCaption() const override;

    // The computer's time when the identity checks had passed (seconds since 1970).
    int64_t GetReadTime() const { return m_timeRead; }
    // The device clock of the record (local time; 0 when its bytes are no valid time).
    int64_t GetDeviceTime() const { return m_timeDev; }
    // The record of the task's model in host order (32, 64 or 76 bytes); empty for an
    // unknown model.
    const QByteArray& GetRecord() const { return m_record; }

protected:
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override;

private:
    int64_t m_timeRead = 0;
    int64_t m_timeDev = 0;
    QByteArray m_record;
};
