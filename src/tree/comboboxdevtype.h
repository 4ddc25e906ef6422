#pragma once

#include <QComboBox>

#include <cstdint>

// The model list of the device dialog: the seven display names, each carrying its model code,
// shown in name order.
class CComboBoxDevType : public QComboBox
{
    Q_OBJECT

public:
    explicit CComboBoxDevType(QWidget* parent = nullptr);

    // Selects the entry of the model code; false (selection unchanged) when there is none.
    bool SelectDevType(int typeDev);
    // The selected entry's model code; 0 when none is selected.
    uint8_t GetSelDevType() const;
};
