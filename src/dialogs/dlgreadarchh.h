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
        : CDlgDoCurOp(task, std::make_unique<CReadArchHOp>(task, lastHour, hours), sink, parent)
    {
    }

    uint16_t GetRecordsRead() const { return Op().GetRecordsRead(); }
    const QByteArray& GetReceivedData() { return Frame().ReceivedData(); }
    // Whole records that arrived before a failure or a cancel (see CReadArchHOp).
    const QByteArray& GetKeptData() const { return Op().GetKeptData(); }
    unsigned GetKeptCount() const { return Op().GetKeptCount(); }
    uint16_t GetHoursWanted() const { return Op().GetHoursWanted(); }
    // The worker makes the block and stores it itself (see CReadArchHOp).
    void StoreInto(const QString& dbPath, int idDev) { Op().StoreInto(dbPath, idDev); }
    bool HasResult() const { return Op().HasResult(); }
    const SArchReadResult& GetResult() const { return Op().GetResult(); }
    bool IsStored() const { return Op().IsStored(); }

private:
    CReadArchHOp& Op() { return static_cast<CReadArchHOp&>(Operation()); }
    const CReadArchHOp& Op() const { return static_cast<const CReadArchHOp&>(Operation()); }
};
