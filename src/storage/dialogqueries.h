#pragma once

#include "storage/sqlitestatement.h"

#include <QString>

#include <cstdint>

// The clash test of the device dialog: prepared when the dialog opens, run on every edit.
class CDevExistsQuery
{
public:
    // Adding a device to the network.
    CDevExistsQuery(SQLite3::CSQLiteDB& db, int idNetDev);
    // Changing a device whose stored address and serial number are given. Leaving both
    // unchanged counts as a clash, so the dialog cannot save a device that did not change.
    CDevExistsQuery(SQLite3::CSQLiteDB& db, int idNetDev, uint8_t storedNumNet,
                    const QString& storedSerNum);

    // True when the values clash with another device (or the query could not run).
    bool IsDevExists(uint8_t numNet, const QString& serNum, uint8_t typeDev);

private:
    SQLite3::CSQLiteStatementQuery m_query;
};

// The name test of the object dialog: names compare trimmed and without regard to letter case.
class CObjNameExistsQuery
{
public:
    // Adding an object: every stored name counts.
    explicit CObjNameExistsQuery(SQLite3::CSQLiteDB& db);
    // Changing an object: its own name does not count.
    CObjNameExistsQuery(SQLite3::CSQLiteDB& db, int idObj);

    // True when the name is taken (or the query could not run).
    bool IsObjNameExists(const QString& name);

private:
    SQLite3::CSQLiteStatementQuery m_query;
};
