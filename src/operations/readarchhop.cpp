/*
 * Reads the hourly archive through DoOwnSteps inside the base DoWork. When a store target is set,
 * it then turns the received slots into a block and writes that block on a connection of its own.
 */
#include "operations/readarchhop.h"

#include "device/deviceio_rzk.h"
#include "device/paramtaskio.h"
#include "operations/devicecommands.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

unsigned ArchRecordsPerRequestLimit(int connectKind)
{
    return connectKind == CONNECT_MODEM ? 4u : 0u;
}

CReadArchHOp::CReadArchHOp(const CParamTaskIO& task, int64_t lastHour, uint16_t hours)
    : CDeviceOperation(task), m_lastHour(lastHour), m_hours(hours)
{
}

QString CReadArchHOp::GetCaption() const
{
    return QStringLiteral("Чтение часовых архивов");
}

void CReadArchHOp::StoreInto(const QString& dbPath, int idDev)
{
    m_dbPath = dbPath;
    m_idDev = idDev;
}

int CReadArchHOp::DoWork(COperationFrame& frame)
{
    const int code = CDeviceOperation::DoWork(frame);
    // The base code is returned unchanged; the result is built only after a success, with a target
    // set and while the frame still runs.
    if (code != OP_RESULT_OK || m_dbPath.isEmpty() || !frame.IsRunning())
        return code;
    m_result = BuildArchReadResult(GetTask().type_dev, frame.ReceivedData(), m_recordsRead);
    m_hasResult = true;
    if (m_result.outcome == EArchReadOutcome::Block) {
        // No message sink: a message box belongs to the window's thread, which tells the
        // user when the store failed.
        CPrgSQLiteDBDKS db;
        // When the file does not open, m_stored stays false and no store is tried.
        m_stored = db.OpenDB(m_dbPath) && StoreArchBlock(db, m_idDev, m_result.block);
    }
    return code;
}

bool CReadArchHOp::DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    // Without connection parameters, the kind is CONNECT_NONE, so the request size is left to the
    // reader.
    const int kind = GetTask().param ? GetTask().param->type_connect : CONNECT_NONE;
    unsigned count = 0;
    const bool ok = dev.ReadArchH(QDateTime::fromSecsSinceEpoch(m_lastHour), m_hours, &frame.ReceivedData(), &count,
                                  ArchRecordsPerRequestLimit(kind), &m_kept, &m_keptCount) != 0;
    // The count is narrowed to 16 bits, the width of the hours asked for.
    m_recordsRead = static_cast<uint16_t>(count);
    return ok;
}

QString CReadArchHOp::JournalDetail() const
{
    return QStringLiteral("%1 ч").arg(m_recordsRead);
}
