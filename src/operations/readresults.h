#pragma once

#include "device/rzkdataitem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the device commands make of a successful read before they store it.

// The device's tree icon after reading current values: faulty when the fault word at offset
// 14 of the record (host order) is not zero. An unknown model counts as good.
bool IsCurValFaulty(int type_dev, const QByteArray& record);
// The device clock in a current values record (bytes 2..7) as seconds since 1970; 0 when the
// bytes are not a valid local date and time.
int64_t CurValDeviceTime(const QByteArray& record);

// Archive record kind of a model: 3 for models 1 and 6, 4 for model 2, 5 for 3, 4, 5, 7; else 0.
int GetArchRecordKind(int type_dev);

// What the delivered archive slots come to.
enum class EArchReadOutcome : int
{
    NoData,        // the read delivered no bytes: success, nothing changes
    UnknownModel,  // no record kind: nothing to do
    Block,         // a block of at least one record, invalid records dropped
    Failed,        // the slots do not parse, or no record is left; see errorText
};

struct SArchReadResult
{
    EArchReadOutcome outcome = EArchReadOutcome::NoData;
    CRZKDataItemArchBlock block;
    QString errorText;  // "Доступ к данным невозможен, ..." or "Данные имеют ошибочный формат."
};

SArchReadResult BuildArchReadResult(int type_dev, const QByteArray& received, unsigned recordsRead);
