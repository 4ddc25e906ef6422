/*
 * Checks whether a tree item has data below it and deletes one item by level and id.
 * CountStatements picks count queries for the level, and for devices also by model code.
 * HasDependentData runs those queries in order until one counts a row. DeleteItem runs the level's
 * DELETE and reports failures through the store's Fail and FailDatabase. The confirmation text and
 * caption for the delete dialog come from the last two methods.
 */
#include "storage/dbquery_p.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <vector>

namespace {

// The count statements that tell whether an item has data below it, in the order they run.
std::vector<const char*> CountStatements(int level, uint8_t typeDev)
{
    // Objects and networks are counted by their direct children only; only devices look into the
    // data tables.
    switch (level) {
    case TREE_LEVEL_OBJ: return {"SELECT count(*) FROM t_net_dev WHERE id_obj_ctrl = ?;"};
    case TREE_LEVEL_NET: return {"SELECT count(*) FROM t_dev WHERE id_net_dev = ?;"};
    case TREE_LEVEL_DEV: break;
    // An unknown level gives an empty list, so HasDependentData reports no data and DeleteItem
    // reports NotFound.
    default: return {};
    }
    const char* curVal = nullptr;
    const char* archH = nullptr;
    // Known codes share four checks and differ only in the current-value and hourly archive
    // tables; code 5 pairs t_rzk_cur_val with t_rzk05_arch_h.
    switch (typeDev) {
    case 1:
    case 6:
        curVal = "SELECT count(*) FROM t_rzk04_cur_val WHERE id_dev = ?;";
        archH = "SELECT count(*) FROM t_rzk04_arch_h WHERE id_dev = ?;";
        break;
    case 2:
    case 3:
    case 4:
    case 7:
        curVal = "SELECT count(*) FROM t_rzk05_cur_val WHERE id_dev = ?;";
        archH = "SELECT count(*) FROM t_rzk05_arch_h WHERE id_dev = ?;";
        break;
    case 5:
        curVal = "SELECT count(*) FROM t_rzk_cur_val WHERE id_dev = ?;";
        archH = "SELECT count(*) FROM t_rzk05_arch_h WHERE id_dev = ?;";
        break;
    default:
        // A model code the program does not know (written by another program, say): its data
        // may be in any of the device tables.
        return {"SELECT count(*) FROM t_dev_id_data WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk04_cur_val WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk05_cur_val WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk_cur_val WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk04_arch_h WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk05_arch_h WHERE id_dev = ?;",
                "SELECT count(*) FROM t_rzk04_param WHERE id_dev = ?;"};
    }
    return {"SELECT count(*) FROM t_dev_id_data WHERE id_dev = ?;", curVal, archH,
            "SELECT count(*) FROM t_rzk04_param WHERE id_dev = ?;"};
}

const char* DeleteStatement(int level)
{
    switch (level) {
    case TREE_LEVEL_OBJ: return "DELETE FROM t_obj_ctrl WHERE id_obj_ctrl = ?;";
    case TREE_LEVEL_NET: return "DELETE FROM t_net_dev WHERE id_net_dev = ?;";
    case TREE_LEVEL_DEV: return "DELETE FROM t_dev WHERE id_dev = ?;";
    default: return nullptr;
    }
}

} // namespace

bool CObjTreeStore::HasDependentData(int level, int id, uint8_t typeDev)
{
    for (const char* sql : CountStatements(level, typeDev)) {
        // Stops at the first table with a row, so later counts run only when needed.
        if (storage_detail::ScalarById(m_db.GetDB(), sql, id) >= 1)
            return true;
    }
    return false;
}

bool CObjTreeStore::DeleteItem(int level, int id, uint8_t typeDev)
{
    ClearError();
    // The list is used here only to reject an unknown level before any statement runs.
    if (CountStatements(level, typeDev).empty())
        return Fail(ETreeEditError::NotFound);
    SQLite3::CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare(DeleteStatement(level)) || !query.BindInt64(1, id) || !storage_detail::StepDone(query))
        return FailDatabase();
    // sqlite3_changes counts the rows removed by this DELETE, so zero means no row had the id.
    // Because Fail returns false, the whole expression is then false.
    return sqlite3_changes(m_db.GetDB().GetHandle()) > 0 || Fail(ETreeEditError::NotFound);
}

QString CObjTreeStore::GetDeleteQuestion(int level)
{
    switch (level) {
    case TREE_LEVEL_OBJ:
        return QStringLiteral("Удаление объекта учёта приведёт к удалению всех принадлежащих ему "
                              "данных!\nПодтверждаете удаление?");
    case TREE_LEVEL_NET:
        return QStringLiteral("Удаление сети приборов приведёт к удалению всех принадлежащих ей "
                              "данных!\nПодтверждаете удаление?");
    case TREE_LEVEL_DEV:
        return QStringLiteral("Удаление устройства приведёт к удалению всех принадлежащих ему "
                              "данных!\nПодтверждаете удаление?");
    default:
        return {};
    }
}

QString CObjTreeStore::GetDeleteCaption()
{
    return QStringLiteral("Подтверждение удаления");
}
