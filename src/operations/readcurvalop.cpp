#include "operations/readcurvalop.h"

#include "device/deviceio_rzk.h"
#include "device/paramtaskio.h"
#include "device/rzkcurdata.h"
#include "operations/readresults.h"

#include <QDateTime>

QString CReadCurValOp::GetCaption() const
{
    return QStringLiteral("Чтение текущих данных");
}

bool ReadCurValRecord(CDeviceIO_RZK& dev, int type_dev, QByteArray& record)
{
    record.clear();
    const unsigned expected = GetCurDataSize(type_dev);
    if (expected == 0)
        return true;  // no own step for an unknown model
    QByteArray block;
    if (!dev.ReadCurVal(block))
        return false;
    // A block of another size leaves no text: the caller shows "Ошибка обмена!".
    if (static_cast<unsigned>(block.size()) != expected || !SwapCurData(type_dev, block))
        return false;
    record = block;
    return true;
}

bool CReadCurValOp::DoOwnSteps(COperationFrame& /*frame*/, CDeviceIO_RZK& dev)
{
    m_timeRead = QDateTime::currentSecsSinceEpoch();
    if (!ReadCurValRecord(dev, GetTask().type_dev, m_record))
        return false;
    m_timeDev = m_record.isEmpty() ? 0 : CurValDeviceTime(m_record);
    return true;
}
