#pragma once

#include "device/paramtaskio.h"
#include "storage/prgsqlitedbbase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace SQLite3 {
class CSQLiteStatementQuery;
}
class CRZKDataItemArchBlock;
struct _CUR_DATA_RZK04;
struct _CUR_DATA_RZK05;
struct _CUR_DATA_RZK1732;
struct _CONT_RZK04;
struct _PUMP_RZK04;
struct _WEEK_RZK04;

// This program's database: its type name, version 1.4, scripts and the upgrade chain from 1.0;
// the readers that build task records from the tree; the stores of data read from devices.
class CPrgSQLiteDBDKS : public CPrgSQLiteDBBase
{
public:
    using CPrgSQLiteDBBase::CPrgSQLiteDBBase;

    QString GetNameDB() const override;
    uint8_t GetVerMajor() const override { return 1; }
    uint8_t GetVerMinor() const override { return 4; }
    int GetIdSqlPragma() const override { return 313; }
    int GetIdSqlVersion() const override { return 315; }
    int GetIdSqlCreate() const override { return 316; }
    int GetIdSqlTables() const override { return 314; }
    bool UpdateDB(QByteArray& major, QByteArray& minor, bool& upgraded) override;
    bool CheckTables(const SQLite3::CSQLiteStatementTable& tables) const override;

    // The table names of a correct database in "ORDER BY name" order.
    static const std::vector<QByteArray>& TableNames();
    // Tables of this program's own that a database may hold beside those: made when first
    // needed, so older files and other programs' files open as they are.
    static const std::vector<QByteArray>& OwnTableNames();

    // Task records read from the tree; each answers whether its rows were found.
    bool LoadDevRecord(int idDev, _PARAM_IO_DEVICE& dev, int& idNetDev);
    bool LoadNetRecord(int idNetDev, _PARAM_NET_DEV& net);
    bool LoadDevTask(int idDev, _PARAM_NET_DEV_TASK& task);
    // Every device that can be reached, grouped by object and network; objects and networks in
    // order of creation, those without devices left out. False when the list or one of its
    // records could not be read.
    bool LoadObjTasks(CArrayEx<_PARAM_IO_OBJ>& objs);

    // Stored device data. Each store answers whether the data reached the file; a missing record
    // stores nothing and answers true. A reading in the same second replaces the earlier one.
    bool SaveCurValRZK04(int idDev, const _CUR_DATA_RZK04* rec, const QDateTime& readTime);
    bool SaveCurValRZK05(int idDev, const _CUR_DATA_RZK05* rec, const QDateTime& readTime);
    bool SaveCurValRaw(int idDev, const _CUR_DATA_RZK1732* rec, const QDateTime& readTime);
    // The store of the model's table for a current data block in host order: models 1 and 6 the
    // 32-byte record, 5 the 76-byte one, 2, 3, 4 and 7 the 64-byte one. False for another model
    // or a block of the wrong size.
    bool SaveCurVal(int typeDev, int idDev, const QByteArray& block, const QDateTime& readTime);
    // The newest stored current values of the device as the model's block in host order (the
    // bytes the tables keep no column for are 0) with the local time of that reading; false
    // (outputs untouched) when none is stored, the model is unknown or the row does not read back.
    bool LoadLastCurVal(int typeDev, int idDev, QByteArray& record, QDateTime& readTime);
    // Stores the hours not stored yet, all or nothing; an hour already stored is never replaced.
    bool SaveArchH(int idDev, const CRZKDataItemArchBlock* block);
    // Stores one parameter set of models 1 and 6 with its 28 weekly points, all or nothing;
    // nothing is stored unless all three groups are given.
    bool SaveParamSet(int idDev, const _CONT_RZK04* cont, const _PUMP_RZK04* pump,
                      const _WEEK_RZK04* week, const QDateTime& readTime);
    // The newest stored parameter set of a model 1 or 6 device with the local time of its
    // reading; the bytes no column keeps are 0. False (outputs untouched) when none is stored
    // or it does not read back.
    bool LoadLastParamSet(int idDev, _CONT_RZK04& cont, _PUMP_RZK04& pump, _WEEK_RZK04& week, QDateTime& readTime);
    // The first and last stored archive hour of the device as local times; false (outputs
    // untouched) when none is stored or the model is unknown.
    bool GetArchHRange(int typeDev, int idDev, QDateTime& first, QDateTime& last);
    // The stored archive hours of the device from first to last (inclusive, local times) rebuilt
    // as records of the model's archive kind, newest first as a device delivers them. False for
    // an unknown model or a failed query; an empty span gives an empty, invalid block.
    bool LoadArchH(int typeDev, int idDev, const QDateTime& first, const QDateTime& last,
                   CRZKDataItemArchBlock& block);

    // The settings history: whole settings sets as they were read or written, each with its
    // time, source and the model it belongs to; `groups` is opaque here.
    struct SParamHistoryRow
    {
        int64_t id = 0;
        int64_t time = 0;  // seconds since 1970
        int source = 0;    // 0 read, 1 written (read back after a write)
        int typeDev = 0;
        QByteArray groups;
    };
    // Adds one set (the table is made on the first store). A set of the same device, time and
    // source replaces the earlier one.
    bool SaveParamHistory(int idDev, const SParamHistoryRow& row);
    // The sets of a device, newest first (ties: the later stored first). An old file without the
    // table has none.
    bool LoadParamHistory(int idDev, std::vector<SParamHistoryRow>& rows);

private:
    bool SaveCurValRow(const char* deleteSql, const char* insertSql, int idDev,
                       const QDateTime& readTime, const std::function<bool(SQLite3::CSQLiteStatementQuery&)>& bind);
    bool RunUpdateStep(int idSql, const char* from, const char* to);
};
