#pragma once

#include "device/paramtaskio.h"
#include "storage/prgsqlitedbbase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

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

    // Task records read from the tree; each answers whether its rows were found.
    bool LoadDevRecord(int idDev, _PARAM_IO_DEVICE& dev, int& idNetDev);
    bool LoadNetRecord(int idNetDev, _PARAM_NET_DEV& net);
    bool LoadDevTask(int idDev, _PARAM_NET_DEV_TASK& task);
    // Every device that can be reached, grouped by object and network; objects and networks in
    // order of creation, those without devices left out. False when a record could not be read.
    bool LoadObjTasks(CArrayEx<_PARAM_IO_OBJ>& objs);

private:
    bool RunUpdateStep(int idSql, const char* from, const char* to);
};
