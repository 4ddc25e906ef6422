#pragma once

#include "device/rzkdataitem.h"
#include "export/exportexcel.h"
#include "operations/paramgroups.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class CExcel2010;
class COperationContext;
class CPrgSQLiteDBDKS;

// The document of one opened device: what was read from it in this run, and what the
// database keeps of it. It has no file of its own and is never modified in the framework's
// sense. On opening it takes the newest stored current values and parameter set (marked as
// stored); the archive page asks it for the stored hours of its range. The device commands fill it after a successful read and then send a hint:
// 0 current values (also sent on opening), 1 hourly archive, 2 parameters. The pages read it
// and never change it. Times are seconds since 1970 UTC.
class CDKSRZKDocBase : public QObject
{
    Q_OBJECT
public:
    enum EUpdateHint : int
    {
        HINT_CUR_VAL = 0,
        HINT_ARCH_H = 1,
        HINT_PARAM = 2,
    };

    explicit CDKSRZKDocBase(QObject* parent = nullptr);

    const QString& GetDevName() const { return m_devName; }
    uint8_t GetTypeDev() const { return m_typeDev; }
    int GetIdDev() const { return m_idDev; }
    void SetDevice(uint8_t typeDev, int idDev, const QString& name);

    // Clears what a new document must not show; every model clears its current values.
    virtual void OnNewDocument();

    // The database the stored data comes from (it outlives the document); none by default.
    void SetDatabase(CPrgSQLiteDBDKS* db) { m_db = db; }
    CPrgSQLiteDBDKS* GetDatabase() const { return m_db; }
    // Takes the newest stored current values and parameter set, when the database holds them;
    // nothing changes what a device read already put here.
    void LoadStored();
    // The stored archive hours from `first` to `last` (seconds since 1970, inclusive); an
    // empty block without a database or stored hours.
    CRZKDataItemArchBlock LoadStoredArch(int64_t first, int64_t last) const;
    // The current values and the parameters shown come from the database, not from a read
    // in this window.
    bool IsCurValStored() const { return m_curValPresent && m_curValStored; }
    bool IsParamStored() const { return m_paramPresent && m_paramStored; }

    bool IsCurValPresent() const { return m_curValPresent; }
    int64_t GetCurReadTime() const { return m_curReadTime; }
    int64_t GetCurDevTime() const { return m_curDevTime; }
    const QByteArray& GetCurVal() const { return m_curVal; }
    // Takes the record (its model's size) and both times.
    void SetCurVal(int64_t readTime, int64_t devTime, const QByteArray& record);

    bool IsArchPresent() const { return m_archPresent; }
    const CRZKDataItemArchBlock& GetArchH() const { return m_archH; }
    // Replaces the held block by a copy of `block`.
    void SetArchH(const CRZKDataItemArchBlock& block);

    // First and last hour of the device's archive rows kept in the database.
    bool IsStoredSpanKnown() const { return m_storedSpanKnown; }
    int64_t GetStoredFirstHour() const { return m_storedFirst; }
    int64_t GetStoredLastHour() const { return m_storedLast; }
    void SetStoredSpan(int64_t firstHour, int64_t lastHour);

    bool IsParamPresent() const { return m_paramPresent; }
    int64_t GetParamReadTime() const { return m_paramReadTime; }
    const SParamGroupSet& GetParamGroups() const { return m_params; }
    // Takes every group of the model whole (marks are dropped) with the time of the read or write.
    void SetParamGroups(int64_t readTime, const SParamGroupSet& groups);

    // Fills the open template from the held archive block; progress and cancel through ctx.
    virtual SExportOutcome ExportExcel(CExcel2010& xl, COperationContext* ctx) const;

    void UpdateAllViews(int hint) { emit Updated(hint); }

signals:
    void Updated(int hint);

protected:
    void ClearCurVal();
    void ClearArchAndParams();

private:
    CPrgSQLiteDBDKS* m_db = nullptr;
    QString m_devName;
    uint8_t m_typeDev = 0;
    int m_idDev = 0;

    bool m_archPresent = false;
    CRZKDataItemArchBlock m_archH;
    bool m_storedSpanKnown = false;
    int64_t m_storedFirst = 0;
    int64_t m_storedLast = 0;

    bool m_curValPresent = false;
    bool m_curValStored = false;
    int64_t m_curReadTime = 0;
    int64_t m_curDevTime = 0;
    QByteArray m_curVal;

    bool m_paramPresent = false;
    bool m_paramStored = false;
    int64_t m_paramReadTime = 0;
    SParamGroupSet m_params;
};
