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

bool CReadCurValOp::DoOwnSteps(COperationFrame& /*frame*/, CDeviceIO_RZK& dev)
{
    m_timeRead = QDateTime::currentSecsSinceEpoch();
    const int type = GetTask().type_dev;
    const unsigned expected = GetCurDataSize(type);
    if (expected == 0)
        return true;  // no own step for an unknown model
    QByteArray block;
    if (!dev.ReadCurVal(block))
        return false;
    // A block of another size leaves no text: the caller shows "Ошибка обмена!".
    if (static_cast<unsigned>(block.size()) != expected || !SwapCurData(type, block))
        return false;
    m_record = block;
    m_timeDev = CurValDeviceTime(m_record);
    return true;
}
