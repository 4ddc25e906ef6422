#pragma once

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>

#include <array>
#include <cstdint>

// What the item index keeps for one item: its handle and, for a device, its model code.
struct _TREE_ITEM_DATA
{
    QTreeWidgetItem* item = nullptr;
    uint32_t value = 0;
};

// The tree of objects, networks and devices with an index from (level, record id) to its items
// and the number of items on each level. Every item carries its record id; siblings are kept
// sorted by text as a Russian reader expects. The index and the counters follow the items:
// whatever removes an item (DeleteTreeItem, DeleteAllItems, a plain delete) updates them.
class CTreeCtrlObjCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int LEVEL_COUNT = 3;
    // The item's record id (column 0).
    static constexpr int ROLE_ID = Qt::UserRole;
    // The index of the image the item shows.
    static constexpr int ROLE_IMAGE = Qt::UserRole + 1;

    explicit CTreeCtrlObjCtrl(QWidget* parent = nullptr);
    ~CTreeCtrlObjCtrl() override;

    // Refused (null) when (level, id) is in the index already. The parent null means the root.
    QTreeWidgetItem* AddTreeItem(const QString& text, int id, int level, QTreeWidgetItem* parent,
                                 uint32_t value);
    // Under the item of (level - 1, parentId); null when that item is not in the index.
    QTreeWidgetItem* AddTreeItemUnder(const QString& text, int id, int level, int parentId, uint32_t value);
    QTreeWidgetItem* AddDevItem(uint8_t numNet, const QString& serNum, uint8_t typeDev, int idDev, int idNetDev);
    // "RZK-04M-03 005 № 123456": address in three digits, so devices of a model sort by address.
    static QString DevItemText(uint8_t numNet, const QString& serNum, uint8_t typeDev);

    QTreeWidgetItem* FindTreeItem(int level, int id) const;
    // The model code stored for the device; 0 when it has no item.
    uint8_t GetDevModel(int idDev) const;
    // Number of ancestors, at most 3 (also for no item).
    static int GetItemLevel(const QTreeWidgetItem* item);
    // The item itself on its own level, its ancestor on a smaller level, null otherwise.
    static QTreeWidgetItem* GetItemOnLevel(QTreeWidgetItem* item, int level);
    static int GetItemId(const QTreeWidgetItem* item);
    // Image of an item of the level: the level when normal, the level's fault image otherwise;
    // 0 above level 2.
    virtual int GetItemImage(int level, bool normal, bool selected) const;
    static int GetShownImage(const QTreeWidgetItem* item);
    void SetItemImage(QTreeWidgetItem* item, int image);
    // Marks a device item normal or faulty; false when the device has no item.
    bool SetDevImage(int idDev, bool normal);

    int GetCount(int level) const;
    // The ids of every device at or below the item.
    QList<int> CollectDevIds(QTreeWidgetItem* item) const;

    // While a bulk load runs, new objects (and everything added under them) are built apart
    // from the tree and join it, sorted and fully expanded, when the load ends.
    void BeginBulkLoad();
    void EndBulkLoad();

    void DeleteTreeItem(QTreeWidgetItem* item);
    void DeleteAllItems();
    // Sorts the children of the item (null: the objects) by text; expansion and selection stay.
    void SortChildren(QTreeWidgetItem* parent);
    bool LessByText(const QString& a, const QString& b) const;

signals:
    // The number of items on a level changed.
    void CountChanged(int level, int count);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class CObjTreeItem;
    static quint64 Key(int level, int id);
    void OnItemDeleted(int level, int id, const QTreeWidgetItem* item);
    int SortedPosition(QTreeWidgetItem* parent, const QString& text) const;

    QHash<quint64, _TREE_ITEM_DATA> m_index;
    bool m_bulkLoad = false;
    QList<QTreeWidgetItem*> m_pendingTop;
    std::array<int, LEVEL_COUNT> m_count{};
    std::array<QIcon, 6> m_images;
    QCollator m_collator;
    bool m_destroying = false;
};
