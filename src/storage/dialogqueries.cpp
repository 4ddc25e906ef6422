#include "storage/dialogqueries.h"

#include <sqlite3.h>

CDevExistsQuery::CDevExistsQuery(SQLite3::CSQLiteDB& db, int idNetDev) : m_query(db)
{
    if (m_query.Prepare("SELECT count(id_dev) FROM t_dev WHERE (trim(ser_num) = trim(?3) AND "
                        "type_dev = ?4) OR (id_net_dev = ?1 AND num_net = ?2);"))
        m_query.BindInt64(1, idNetDev);
}

CDevExistsQuery::CDevExistsQuery(SQLite3::CSQLiteDB& db, int idNetDev, uint8_t storedNumNet,
                                 const QString& storedSerNum)
    : m_query(db)
{
    if (m_query.Prepare("SELECT count(id_dev) FROM t_dev WHERE (trim(ser_num) = trim(?3) AND "
                        "trim(ser_num) <> trim(?6) AND type_dev = ?4) OR      (id_net_dev = ?1 "
                        "AND num_net = ?2 AND num_net <> ?5) OR      (?2 = ?5 AND ?3 = ?6);")) {
        m_query.BindInt64(1, idNetDev);
        m_query.BindInt(5, storedNumNet);
        m_query.BindText(6, storedSerNum);
    }
}

bool CDevExistsQuery::IsDevExists(uint8_t numNet, const QString& serNum, uint8_t typeDev)
{
    // Reset keeps the values bound once when the dialog opened.
    if (!m_query.Reset() || !m_query.BindInt(2, numNet) || !m_query.BindText(3, serNum.trimmed())
        || !m_query.BindInt(4, typeDev))
        return true;
    // A count that could not be read (the file locked by another program, say) is no proof
    // that the values are free.
    const bool exists = !m_query.Step() || m_query.GetInt64(0) > 0;
    // This reset also takes up the error of a failed step, so the next test starts clean.
    m_query.Reset();
    return exists;
}

CObjNameExistsQuery::CObjNameExistsQuery(SQLite3::CSQLiteDB& db) : m_query(db)
{
    m_query.Prepare("SELECT name FROM t_obj_ctrl;");
}

CObjNameExistsQuery::CObjNameExistsQuery(SQLite3::CSQLiteDB& db, int idObj) : m_query(db)
{
    if (m_query.Prepare("SELECT name FROM t_obj_ctrl WHERE id_obj_ctrl <> ?1;"))
        m_query.BindInt64(1, idObj);
}

bool CObjNameExistsQuery::IsObjNameExists(const QString& name)
{
    const QString candidate = name.trimmed().toUpper();
    if (!m_query.Reset())
        return true;
    bool exists = false;
    while (!exists && m_query.Step())
        exists = m_query.GetString(0).trimmed().toUpper() == candidate;
    // A list that could not be read to its end is no proof that the name is free.
    if (!exists && m_query.GetResult() != SQLITE_DONE)
        exists = true;
    m_query.Reset();
    return exists;
}
