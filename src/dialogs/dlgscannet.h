#pragma once

#include "device/paramtaskio.h"
#include "operations/scannetop.h"
#include "operations/scanstore.h"

#include <QDialog>

#include <vector>

class CDialogRunner;
class CGuiMessageSink;
class CPrgSQLiteDBDKS;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Поиск приборов": the address range, the probe timeout and, on a serial line or modem, the
// sweep of speed, parity and framing; the scan runs in its progress window. Every device that
// answered is listed with the line settings it answered in. "Добавить выбранные" adds the
// checked ones to the network through the tree's rules (those the network holds are marked
// and cannot be checked); "Применить настройки сети" and the suggested answer timeout change
// the network after a question.
class CDlgScanNet : public QDialog
{
    Q_OBJECT
public:
    // Table columns.
    enum EColumn : int
    {
        COL_ADDRESS = 0,  // with the check box
        COL_MODEL,
        COL_SERIAL,
        COL_ID_TEXT,
        COL_REPLY,
        COL_SETTINGS,
        COL_STATE,
        COL_COUNT
    };

    CDlgScanNet(const _PARAM_IO_NET_DEVICE_GROUP& group, CPrgSQLiteDBDKS& db, CGuiMessageSink& sink,
                const CDialogRunner& runner, QWidget* parent = nullptr);

    QSpinBox* FromBox() const { return m_from; }
    QSpinBox* ToBox() const { return m_to; }
    QSpinBox* TimeoutBox() const { return m_timeout; }
    QCheckBox* SweepBox() const { return m_sweep; }
    QTableWidget* Table() const { return m_table; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* ApplySettingsButton() const { return m_applySettings; }
    QPushButton* ApplyTimeoutButton() const { return m_applyTimeout; }
    QString GetStatusText() const;
    const std::vector<SFoundDevice>& GetFound() const { return m_found; }
    // The network record or its devices were changed.
    bool IsNetChanged() const { return m_netChanged; }

    // "Начать поиск": runs the scan in its progress window; the result code of that window.
    int OnStartScan();
    void OnAddSelected();
    void OnApplySettings();
    void OnApplyTimeout();

    // Tests and the tour: results as a scan would have left them.
    void ShowFound(const std::vector<SFoundDevice>& found, bool cancelled);

private:
    void FillTable();
    void UpdateButtons();
    // The settings the found devices answered in (the first one's).
    SLineSettings FoundSettings() const;

    _PARAM_IO_NET_DEVICE_GROUP m_group;
    CPrgSQLiteDBDKS& m_db;
    CGuiMessageSink& m_sink;
    const CDialogRunner& m_runner;
    std::vector<SFoundDevice> m_found;
    std::vector<QString> m_states;  // per found device: its state text
    std::vector<bool> m_addable;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QSpinBox* m_timeout = nullptr;
    QCheckBox* m_sweep = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_netSettings = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_applySettings = nullptr;
    QPushButton* m_applyTimeout = nullptr;
    bool m_netChanged = false;
};
