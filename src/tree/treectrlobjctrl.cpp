/*
 * Shows the three levels of objects, networks and devices in one sorted QTreeWidget. m_index maps
 * a level and id pair to its item and an extra value, which for devices is the model code. Every
 * item is a CObjTreeItem that reports its own destruction, so the index and the per-level counters
 * stay correct however items are removed. Siblings are ordered by a Russian-locale collator, both
 * on insertion (SortedPosition) and in sortChildren (through operator<). Between BeginBulkLoad and
 * EndBulkLoad, top-level items are collected and placed in one sorted batch.
 */
#include "tree/treectrlobjctrl.h"

#include "device/modeltable.h"
#include "tree/treeicons.h"

#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>

// An item that tells its tree when it goes, so the index and the counters follow deletions
// however they happen. The level is kept because a deleted item's ancestors may be gone first.
class CObjTreeItem : public QTreeWidgetItem
{
public:
    CObjTreeItem(CTreeCtrlObjCtrl* owner, int level, int id) : m_owner(owner), m_level(level), m_id(id) {}
    // The owner must outlive every item; the tree's destructor clears items before its members go.
    ~CObjTreeItem() override { m_owner->OnItemDeleted(m_level, m_id, this); }
    CObjTreeItem(const CObjTreeItem&) = delete;
    CObjTreeItem& operator=(const CObjTreeItem&) = delete;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        // Used by QTreeWidgetItem::sortChildren, so re-sorting follows the same collator as
        // insertion.
        return m_owner->LessByText(text(0), other.text(0));
    }

private:
    CTreeCtrlObjCtrl* m_owner;
    int m_level;
    int m_id;
};

CTreeCtrlObjCtrl::CTreeCtrlObjCtrl(QWidget* parent)
    : QTreeWidget(parent), m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    // All icons are loaded once, and SetItemImage picks them by index.
    for (int i = 0; i < TREE_IMAGE_COUNT; ++i)
        m_images[i] = TreeImage(i);
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // Long names scroll sideways instead of being cut short.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

CTreeCtrlObjCtrl::~CTreeCtrlObjCtrl()
{
    // The items must go while the index they report to still exists.
    m_destroying = true;
    // Signals are blocked and m_destroying is set, so the clear emits no CountChanged while the
    // tree is being torn down.
    blockSignals(true);
    clear();
}

quint64 CTreeCtrlObjCtrl::Key(int level, int id)
{
    // The level goes in the high 32 bits and the id in the low 32 bits. For example, level 2 and
    // id 7 give 0x0000000200000007, so equal ids on different levels never collide.
    return (static_cast<quint64>(static_cast<uint32_t>(level)) << 32) | static_cast<uint32_t>(id);
}

bool CTreeCtrlObjCtrl::LessByText(const QString& a, const QString& b) const
{
    return m_collator.compare(a, b) < 0;
}

// A binary search for the upper bound. Inserting "Б" among "А", "Б", "Б", "В" ends with low = 3,
// after both existing "Б".
int CTreeCtrlObjCtrl::SortedPosition(QTreeWidgetItem* parent, const QString& text) const
{
    // After every sibling that is not greater, so equal texts keep the order they came in.
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (LessByText(text, parent->child(mid)->text(0)))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

QTreeWidgetItem* CTreeCtrlObjCtrl::AddTreeItem(const QString& text, int id, int level, QTreeWidgetItem* parent,
                                               uint32_t value)
{
    const quint64 key = Key(level, id);
    // A level and id already in the index are refused with null, and nothing is created or
    // counted.
    if (m_index.contains(key))
        return nullptr;
    if (!parent)
        parent = invisibleRootItem();
    auto* item = new CObjTreeItem(this, level, id);
    item->setText(0, text);
    item->setData(0, ROLE_ID, id);
    SetItemImage(item, GetItemImage(level, true, true));
    // The item is indexed before it is placed, so children can be added under a top-level item
    // still waiting in the bulk list.
    m_index.insert(key, {item, value});
    // Only top-level items are deferred in bulk mode; networks and devices go straight into their
    // sorted place under the parent.
    if (m_bulkLoad && parent == invisibleRootItem())
        m_pendingTop.append(item);
    else
        parent->insertChild(SortedPosition(parent, text), item);
    if (level >= 0 && level < LEVEL_COUNT)
        emit CountChanged(level, ++m_count[level]);
    return item;
}

QTreeWidgetItem* CTreeCtrlObjCtrl::AddTreeItemUnder(const QString& text, int id, int level, int parentId,
                                                    uint32_t value)
{
    QTreeWidgetItem* parent = FindTreeItem(level - 1, parentId);
    return parent ? AddTreeItem(text, id, level, parent, value) : nullptr;
}

QString CTreeCtrlObjCtrl::DevItemText(uint8_t numNet, const QString& serNum, uint8_t typeDev)
{
    // The model name, the network number padded to three digits, and the serial. Network number 5
    // with serial "123" gives the model name followed by " 005 № 123".
    return GetDevTypeName(typeDev) + QString::asprintf(" %03u № ", unsigned(numNet)) + serNum;
}

QTreeWidgetItem* CTreeCtrlObjCtrl::AddDevItem(uint8_t numNet, const QString& serNum, uint8_t typeDev, int idDev,
                                              int idNetDev)
{
    // The model code is stored as the index value, which GetDevModel reads back later.
    return AddTreeItemUnder(DevItemText(numNet, serNum, typeDev), idDev, 2, idNetDev, typeDev);
}

QTreeWidgetItem* CTreeCtrlObjCtrl::FindTreeItem(int level, int id) const
{
    const auto it = m_index.constFind(Key(level, id));
    return it == m_index.constEnd() ? nullptr : it->item;
}

uint8_t CTreeCtrlObjCtrl::GetDevModel(int idDev) const
{
    const auto it = m_index.constFind(Key(2, idDev));
    // An unknown device gives model 0.
    return it == m_index.constEnd() ? 0 : static_cast<uint8_t>(it->value);
}

int CTreeCtrlObjCtrl::GetItemLevel(const QTreeWidgetItem* item)
{
    // 3 means no item. Callers use it as "nothing selected" and as an index bound.
    if (!item)
        return 3;
    int level = 0;
    // The level is the number of ancestors, capped at 3; top-level items have no parent.
    for (const QTreeWidgetItem* up = item->parent(); up && level < 3; up = up->parent())
        ++level;
    return level;
}

QTreeWidgetItem* CTreeCtrlObjCtrl::GetItemOnLevel(QTreeWidgetItem* item, int level)
{
    int itemLevel = GetItemLevel(item);
    // Asking for a level deeper than the item's own, or negative, gives null. A network asked for
    // level 2 returns nothing.
    if (!item || level > itemLevel || level < 0)
        return nullptr;
    // Climbs one parent per level; a device asked for level 0 takes two steps up to its object.
    for (; itemLevel > level; --itemLevel)
        item = item->parent();
    return item;
}

int CTreeCtrlObjCtrl::GetItemId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ROLE_ID).toInt() : 0;
}

int CTreeCtrlObjCtrl::GetItemImage(int level, bool normal, bool) const
{
    if (level < 0 || level > 2)
        return TREE_IMAGE_OBJ;
    // Normal icons take indexes 0..2 by level, and faulty ones 3..5. The third argument is not
    // used.
    return normal ? level : level + 3;
}

int CTreeCtrlObjCtrl::GetShownImage(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ROLE_IMAGE).toInt() : -1;
}

void CTreeCtrlObjCtrl::SetItemImage(QTreeWidgetItem* item, int image)
{
    // Out-of-range indexes fall back to the object icon, so m_images is never read outside its
    // bounds.
    if (image < 0 || image >= TREE_IMAGE_COUNT)
        image = TREE_IMAGE_OBJ;
    item->setData(0, ROLE_IMAGE, image);
    item->setIcon(0, m_images[image]);
}

bool CTreeCtrlObjCtrl::SetDevImage(int idDev, bool normal)
{
    QTreeWidgetItem* item = FindTreeItem(2, idDev);
    if (!item)
        return false;
    // Returns false, with no change, for a device id that has no item.
    SetItemImage(item, GetItemImage(2, normal, normal));
    return true;
}

int CTreeCtrlObjCtrl::GetCount(int level) const
{
    return level >= 0 && level < LEVEL_COUNT ? m_count[level] : 0;
}

QList<int> CTreeCtrlObjCtrl::CollectDevIds(QTreeWidgetItem* item) const
{
    QList<int> ids;
    if (!item)
        return ids;
    // A device returns its own id. An object or network collects from all its descendants, so an
    // object yields the devices of all its networks.
    if (GetItemLevel(item) == 2) {
        ids << GetItemId(item);
        return ids;
    }
    for (int i = 0; i < item->childCount(); ++i)
        ids << CollectDevIds(item->child(i));
    return ids;
}

void CTreeCtrlObjCtrl::BeginBulkLoad()
{
    m_bulkLoad = true;
}

void CTreeCtrlObjCtrl::EndBulkLoad()
{
    m_bulkLoad = false;
    QList<QTreeWidgetItem*> pending;
    pending.swap(m_pendingTop);
    // A stable sort, so objects with equal names keep the order the store returned them in.
    std::stable_sort(pending.begin(), pending.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return LessByText(a->text(0), b->text(0)); });
    // When the tree is empty, the sorted batch is added in one call. Otherwise each item is placed
    // among the existing top-level items.
    if (topLevelItemCount() == 0) {
        addTopLevelItems(pending);
    } else {
        for (QTreeWidgetItem* item : pending)
            invisibleRootItem()->insertChild(SortedPosition(invisibleRootItem(), item->text(0)), item);
    }
    // Expands every item in the tree, so the reloaded tree is shown fully open.
    expandAll();
}

void CTreeCtrlObjCtrl::DeleteTreeItem(QTreeWidgetItem* item)
{
    // The item's destructor and its children's destructors keep the index and counts up to date.
    delete item;
}

void CTreeCtrlObjCtrl::DeleteAllItems()
{
    clear();
}

void CTreeCtrlObjCtrl::SortChildren(QTreeWidgetItem* parent)
{
    (parent ? parent : invisibleRootItem())->sortChildren(0, Qt::AscendingOrder);
}

void CTreeCtrlObjCtrl::OnItemDeleted(int level, int id, const QTreeWidgetItem* item)
{
    const auto it = m_index.find(Key(level, id));
    // The pointer check makes sure only the item the index holds for this key removes the entry.
    if (it == m_index.end() || it->item != item)
        return;
    m_index.erase(it);
    // A zero count is never decremented, so the counter cannot go negative.
    if (level < 0 || level >= LEVEL_COUNT || m_count[level] == 0)
        return;
    --m_count[level];
    if (!m_destroying)
        emit CountChanged(level, m_count[level]);
}

void CTreeCtrlObjCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click on an item makes it current before the base handling runs. The context
        // menu and the command states then refer to the clicked item.
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    }
    QTreeWidget::mousePressEvent(event);
}
