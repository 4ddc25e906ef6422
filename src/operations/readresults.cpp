/*
 * Interprets what reads delivered: the fault flag and clock of a current values record, and an
 * archive block from the received slots. BuildArchReadResult picks an outcome from the model's
 * record kind and the code from BuildArchBlock.
 */
#include "operations/readresults.h"

#include "device/rzkcurdata.h"
#include "device/rzktime.h"
#include "device/wireconv.h"

bool IsCurValFaulty(int type_dev, const QByteArray& record)
{
    // The fault word takes bytes 14 and 15, so a shorter record counts as good.
    if (GetCurDataSize(type_dev) == 0 || record.size() < 16)
        return false;
    return HostU16(ByteData(record) + 14) != 0;
}

int64_t CurValDeviceTime(const QByteArray& record)
{
    if (record.size() < 8)
        return 0;
    const QDateTime t = _CLOCK_RZK::FromBytes(ByteData(record) + 2).ToDateTime();
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

int GetArchRecordKind(int type_dev)
{
    switch (type_dev) {
    case 1:
    case 6:
        return 3;
    case 2:
        return 4;
    case 3:
    case 4:
    case 5:
    case 7:
        return 5;
    default:
        return 0;
    }
}

SArchReadResult BuildArchReadResult(int type_dev, const QByteArray& received, unsigned recordsRead)
{
    SArchReadResult r;
    // Empty input is checked first, so an unknown model that delivered nothing gives NoData.
    if (received.isEmpty()) {
        r.outcome = EArchReadOutcome::NoData;
        return r;
    }
    const int kind = GetArchRecordKind(type_dev);
    if (kind == 0) {
        r.outcome = EArchReadOutcome::UnknownModel;
        return r;
    }
    int code = BuildArchBlock(kind, received, recordsRead, r.block);
    if (code == ARCH_BLOCK_OK) {
        r.block.DropInvalidRecords();
        // When every record is invalid, the result is ARCH_BLOCK_EMPTY; any failure resets the
        // block so no partial records leave.
        if (r.block.GetCount() == 0)
            code = ARCH_BLOCK_EMPTY;
    }
    if (code != ARCH_BLOCK_OK) {
        r.outcome = EArchReadOutcome::Failed;
        r.errorText = ArchBlockErrorText(code);
        r.block.Reset();
        return r;
    }
    r.outcome = EArchReadOutcome::Block;
    return r;
}
