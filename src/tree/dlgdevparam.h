#pragma once

#include "tree/storingdialog.h"

#include <cstdint>
#include <memory>

class CComboBoxDevType;
class CDevExistsQuery;
class CPrgSQLiteDBDKS;
class QLabel;
class QLineEdit;
class QPushButton;

// "Параметры устройства" for a new device of a network: model, serial number and address.
// OK is enabled only while the address is 1 to 247, the serial number is one the tree accepts
// and neither clashes with another device; changing a device also needs a real change. A stored
// serial number is shown whole, whatever its length. The model chosen for a new device is
// proposed for the next one during the run.
class CDlgDevParam : public CStoringDialog
{
    Q_OBJECT

public:
    CDlgDevParam(CPrgSQLiteDBDKS& db, const QString& objName, const QString& netName, int idNetDev,
                 QWidget* parent = nullptr);
    ~CDlgDevParam() override;

    // The input, after OK.
    QString GetSerNum() const { return m_serNum; }
    uint8_t GetTypeDev() const { return m_typeDev; }
    uint8_t GetNumNet() const { return m_numNet; }

    CComboBoxDevType* TypeList() const { return m_listType; }
    QLineEdit* SerNumEdit() const { return m_editSerNum; }
    QLineEdit* NumNetEdit() const { return m_editNumNet; }
    QPushButton* OkButton() const { return m_ok; }
    QLabel* ObjNameText() const { return m_textObj; }
    QLabel* NetNameText() const { return m_textNet; }

    // The model proposed to the next add-device dialog (0: the first of the list).
    static uint8_t ProposedTypeDev();
    static void SetProposedTypeDev(uint8_t typeDev);

protected:
    // Changing the device of the id with its stored serial number, model and address; the
    // model cannot be changed.
    CDlgDevParam(CPrgSQLiteDBDKS& db, const QString& objName, const QString& netName, int idNetDev, int idDev,
                 const QString& serNum, uint8_t typeDev, uint8_t numNet, QWidget* parent);

private:
    void Build(const QString& objName, const QString& netName);
    void UpdateOKState();
    void accept() override;

    std::unique_ptr<CDevExistsQuery> m_clashQuery;
    bool m_changing = false;
    QString m_storedSerNum;
    QString m_serNum;
    uint8_t m_typeDev = 0;
    uint8_t m_storedNumNet = 0;
    uint8_t m_numNet = 0;
    QLabel* m_textObj = nullptr;
    QLabel* m_textNet = nullptr;
    CComboBoxDevType* m_listType = nullptr;
    QLineEdit* m_editSerNum = nullptr;
    QLineEdit* m_editNumNet = nullptr;
    QPushButton* m_ok = nullptr;
};

// The same dialog changing a stored device.
class CDlgDevParamChange : public CDlgDevParam
{
    Q_OBJECT

public:
    CDlgDevParamChange(CPrgSQLiteDBDKS& db, const QString& objName, const QString& netName, int idNetDev,
                       int idDev, const QString& serNum, uint8_t typeDev, uint8_t numNet, QWidget* parent = nullptr)
        : CDlgDevParam(db, objName, netName, idNetDev, idDev, serNum, typeDev, numNet, parent)
    {
    }
};
