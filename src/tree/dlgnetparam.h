#pragma once

#include "link/netparam.h"

#include "tree/storingdialog.h"

class CPageParamCOM;
class CPageParamModem;
class CPageParamTCPIP;
class CSerialPortWatcher;
class QAbstractSpinBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Параметры сети приборов": name, repeats, framing, connection kind and the settings pages of
// the three kinds. The kind list and the tabs follow each other; only the chosen kind's page
// is checked, and every page keeps what was entered until OK. OK stores the chosen kind's group
// and leaves the other two groups as they came in.
class CDlgNetParam : public CStoringDialog
{
    Q_OBJECT

public:
    explicit CDlgNetParam(const _PARAM_NET_DEV& net, QWidget* parent = nullptr);
    ~CDlgNetParam() override;

    // The record as edited, after OK.
    const _PARAM_NET_DEV& GetRecord() const { return m_net; }

    // The values of a network that was never stored, with the proposed name.
    static _PARAM_NET_DEV NewNetRecord();

    QLineEdit* NameEdit() const { return m_editName; }
    QLineEdit* RepeatsEdit() const;
    QAbstractSpinBox* RepeatsUpDown() const { return m_repeats; }
    QComboBox* ModeList() const { return m_listMode; }
    QComboBox* KindList() const { return m_listKind; }
    QTabWidget* Sheet() const { return m_sheet; }
    CPageParamCOM* PageCOM() const { return m_pageCom; }
    CPageParamModem* PageModem() const { return m_pageModem; }
    CPageParamTCPIP* PageTCPIP() const { return m_pageTcpip; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void Build();
    void Load();
    void UpdateOKState();
    void OnKindChanged(int index);
    void OnPageActivated(int index);
    void OnPortsChanged();
    void accept() override;

    _PARAM_NET_DEV m_net;
    QLineEdit* m_editName = nullptr;
    QAbstractSpinBox* m_repeats = nullptr;
    QComboBox* m_listMode = nullptr;
    QComboBox* m_listKind = nullptr;
    QTabWidget* m_sheet = nullptr;
    CPageParamCOM* m_pageCom = nullptr;
    CPageParamModem* m_pageModem = nullptr;
    CPageParamTCPIP* m_pageTcpip = nullptr;
    CSerialPortWatcher* m_watcher = nullptr;
    QPushButton* m_ok = nullptr;
};
