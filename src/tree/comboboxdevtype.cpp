/*
 * Lists every model code from 1 to DEV_TYPE_COUNT under its display name, sorted by name, and maps
 * selections to and from codes.
 */
#include "tree/comboboxdevtype.h"

#include "device/modeltable.h"

#include <QAbstractItemModel>

CComboBoxDevType::CComboBoxDevType(QWidget* parent) : QComboBox(parent)
{
    for (int typeDev = 1; typeDev <= DEV_TYPE_COUNT; ++typeDev)
        addItem(GetDevTypeName(typeDev), typeDev);
    // Sorting moves rows away from code order, so lookups go through the item data, not the index.
    model()->sort(0);
    setCurrentIndex(0);
}

bool CComboBoxDevType::SelectDevType(int typeDev)
{
    const int index = findData(typeDev);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

uint8_t CComboBoxDevType::GetSelDevType() const
{
    return currentIndex() < 0 ? 0 : static_cast<uint8_t>(currentData().toInt());
}
