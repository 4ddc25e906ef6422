#pragma once

#include "operations/deviceoperation.h"
#include "operations/readresults.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Reads a span of a device's hourly archive; the records arrive in the frame's received
// data, 34 bytes each (length byte, reference type, the 32-byte record), newest first.
class CReadArchHOp : public CDeviceOperation
{
public:
    // The newest hour wanted (seconds since 1970) and the number of hours back from it.
    CReadArchHOp(const CParamTaskIO& task, int64_t lastHour, uint16_t hours);
    QString GetCaption() const override;
    QString JournalDetail() const override;

    uint16_t GetRecordsRead() const { return m_recordsRead; }
    // After a failure or a cancel: the slots of the whole records that arrived before, and
    // how many; empty after a success.
    const QByteArray& GetKeptData() const { return m_kept; }
    unsigned GetKeptCount() const { return m_keptCount; }
    uint16_t GetHoursWanted() const { return m_hours; }

    // The worker itself makes the block of what it read and stores it in the database file,
    // on a connection of its own, before the operation ends; the window only shows it.
    void StoreInto(const QString& dbPath, int idDev);
    // After a successful read with a store target: the block (or why there is none), and
    // whether the database took it.
    bool HasResult() const { return m_hasResult; }
    const SArchReadResult& GetResult() const { return m_result; }
    bool IsStored() const { return m_stored; }

    int DoWork(COperationFrame& frame) override;

protected:
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override;

private:
    int64_t m_lastHour;
    uint16_t m_hours;
    uint16_t m_recordsRead = 0;
    QByteArray m_kept;
    unsigned m_keptCount = 0;
    QString m_dbPath;
    int m_idDev = 0;
    bool m_hasResult = false;
    SArchReadResult m_result;
    bool m_stored = false;
};

// Records per archive request on a connection of a kind: at most 4 over a modem, otherwise
// the reader's own choice (0).
unsigned ArchRecordsPerRequestLimit(int connectKind);
