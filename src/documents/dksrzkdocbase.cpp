/*
 * Holds what one device document shows and fetches what the database keeps for it. Device reads
 * call the Set methods, which mark the data present and not stored. LoadStored fills only the
 * parts still absent and then marks them stored, so a read already made in this window is never
 * overwritten. Stored archive hours are returned to the caller, not kept.
 */
#include "documents/dksrzkdocbase.h"

#include "device/rzkcurdata.h"
#include "operations/devicecommands.h"
#include "operations/readresults.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

CDKSRZKDocBase::CDKSRZKDocBase(QObject* parent) : QObject(parent)
{
    // Until SetStoredSpan runs, the stored span is a single point at the creation time.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    m_storedFirst = now;
    m_storedLast = now;
}

void CDKSRZKDocBase::SetDevice(uint8_t typeDev, int idDev, const QString& name)
{
    m_typeDev = typeDev;
    m_idDev = idDev;
    m_devName = name;
    m_params.type_dev = typeDev;
}

void CDKSRZKDocBase::OnNewDocument()
{
    ClearCurVal();
}

void CDKSRZKDocBase::ClearCurVal()
{
    m_curValPresent = false;
    // Keeps the buffer at the model's current record size, all zero bytes.
    m_curVal.fill('\0', int(GetCurDataSize(m_typeDev)));
}

void CDKSRZKDocBase::ClearArchAndParams()
{
    m_archPresent = false;
    m_archH.Reset();
    m_paramPresent = false;
    for (QByteArray& group : m_params.groups)
        group.fill('\0');
}

void CDKSRZKDocBase::SetCurVal(int64_t readTime, int64_t devTime, const QByteArray& record)
{
    m_curReadTime = readTime;
    m_curDevTime = devTime;
    m_curVal = record;
    m_curValPresent = true;
    // A record set here counts as read, not stored; LoadStored sets the flag right after this
    // call.
    m_curValStored = false;
}

void CDKSRZKDocBase::SetArchH(const CRZKDataItemArchBlock& block)
{
    m_archH.Reset();
    m_archH.Copy(block);
    m_archPresent = true;
}

void CDKSRZKDocBase::SetStoredSpan(int64_t firstHour, int64_t lastHour)
{
    m_storedFirst = firstHour;
    m_storedLast = lastHour;
    m_storedSpanKnown = true;
}

void CDKSRZKDocBase::SetParamGroups(int64_t readTime, const SParamGroupSet& groups)
{
    m_paramReadTime = readTime;
    m_params.type_dev = m_typeDev;
    // Only the model's own groups are replaced; the other groups keep what they held.
    for (const EParamGroup group : GetParamGroupsOfModel(m_typeDev))
        m_params.groups[group] = groups.groups[group];
    m_params.marks = {};
    m_paramPresent = true;
    m_paramStored = false;
}

void CDKSRZKDocBase::LoadStored()
{
    // Nothing is loaded without a database or with device id 0.
    if (!m_db || m_idDev == 0)
        return;
    QByteArray record;
    QDateTime readTime;
    if (!m_curValPresent && m_db->LoadLastCurVal(m_typeDev, m_idDev, record, readTime)) {
        SetCurVal(readTime.toSecsSinceEpoch(), CurValDeviceTime(record), record);
        m_curValStored = true;
    }
    SParamGroupSet groups;
    int64_t paramTime = 0;
    if (!m_paramPresent && LoadStoredParamSet(*m_db, m_typeDev, m_idDev, groups, paramTime)) {
        SetParamGroups(paramTime, groups);
        m_paramStored = true;
    }
}

CRZKDataItemArchBlock CDKSRZKDocBase::LoadStoredArch(int64_t first, int64_t last) const
{
    CRZKDataItemArchBlock block;
    if (m_db && m_idDev != 0)
        m_db->LoadArchH(m_typeDev, m_idDev, QDateTime::fromSecsSinceEpoch(first), QDateTime::fromSecsSinceEpoch(last),
                        block);
    return block;
}

SExportOutcome CDKSRZKDocBase::ExportExcel(CExcel2010& xl, COperationContext* ctx) const
{
    return ::ExportExcel(xl, m_typeDev, m_devName, m_archH, ctx);
}
