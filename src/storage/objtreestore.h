#pragma once

#include "link/netparam.h"

#include <QString>

#include <cstdint>
#include <vector>

class CPrgSQLiteDBDKS;

// Levels of the object tree: the number of ancestors of an item.
enum ETreeLevel : int
{
    TREE_LEVEL_OBJ = 0,
    TREE_LEVEL_NET = 1,
    TREE_LEVEL_DEV = 2,
};

// The tree as it is shown: objects, their networks, their devices.
struct CTreeDevItem
{
    int id_dev = 0;
    QString ser_num;
    uint8_t type_dev = 0;
    uint8_t num_net = 0;
};

struct CTreeNetItem
{
    int id_net_dev = 0;
    QString name;
    std::vector<CTreeDevItem> devices;
};

struct CTreeObjItem
{
    int id_obj_ctrl = 0;
    QString name;
    std::vector<CTreeNetItem> networks;
};

// Why the last edit of the store failed.
enum class ETreeEditError
{
    None,
    NameInvalid,    // empty, or holding a control character
    NameTaken,      // another object has the name (trimmed, without regard to letter case)
    SerNumInvalid,  // not 6 to 10 characters, or holding a control character
    DevClash,       // same model and serial number elsewhere, or the address taken in the network
    NotFound,       // the item to change is not there (any more)
    Database,       // SQLite refused; the error text holds its reason
};

// The database side of the object tree pane: reading the tree and adding, changing, reading
// back and deleting objects, networks and devices. Every edit runs in one write transaction of
// its own (a savepoint inside one the caller opened), so its tests and its rows stand or fall
// together; adds answer the new id or 0, changes and deletes answer whether they took place, and
// after a failure GetLastError and GetLastErrorText tell why.
class CObjTreeStore
{
public:
    explicit CObjTreeStore(CPrgSQLiteDBDKS& db) : m_db(db) {}

    // Rows without a name (or serial number) are left out with everything below them.
    std::vector<CTreeObjItem> LoadTree();

    // The name test of the object dialog runs again under the write lock.
    int AddObj(const QString& name, const QString& comment);
    bool UpdateObj(int idObj, const QString& name, const QString& comment);
    bool LoadObj(int idObj, QString& name, QString& comment);

    int AddNet(int idObj, const _PARAM_NET_DEV& net);
    bool UpdateNet(int idNetDev, const _PARAM_NET_DEV& net);
    bool LoadNet(int idNetDev, _PARAM_NET_DEV& net);
    // Rewrites the settings row of the record's kind; the rows of other kinds stay.
    bool SaveConnParam(int64_t idConnect, const _PARAM_NET_DEV& net);

    // The clash test of the device dialog runs again under the write lock.
    int AddDev(int idNetDev, const QString& serNum, uint8_t typeDev, uint8_t numNet);
    bool UpdateDev(int idDev, const QString& serNum, uint8_t typeDev, uint8_t numNet);
    bool LoadDev(int idDev, QString& serNum, uint8_t& typeDev, uint8_t& numNet);

    // The address proposed for a new device of the network.
    uint8_t GetNewNetAddr(int idNetDev);

    // Deleting an item: the caller asks GetDeleteQuestion when HasDependentData, then calls
    // DeleteItem. For a device the model code selects the stored-data tables; a device of a
    // model code the program does not know is looked for in all of them. Its data goes with it.
    bool HasDependentData(int level, int id, uint8_t typeDev);
    bool DeleteItem(int level, int id, uint8_t typeDev);
    static QString GetDeleteQuestion(int level);
    static QString GetDeleteCaption();

    // The fixed name of a connection row by the kind it was added with.
    static QString GetConnectName(int typeConnect);

    ETreeEditError GetLastError() const { return m_lastError; }
    // SQLite's text for a database failure; empty otherwise.
    const QString& GetLastErrorText() const { return m_lastErrorText; }
    // The message that tells the user why the last edit failed.
    QString GetLastErrorMessage() const;

private:
    // Records a failure and answers false.
    bool Fail(ETreeEditError error, const QString& text = {});
    bool FailDatabase();
    void ClearError();

    CPrgSQLiteDBDKS& m_db;
    ETreeEditError m_lastError = ETreeEditError::None;
    QString m_lastErrorText;
};
