#pragma once

#include "device/paramtaskio.h"

#include <QDialog>

class CGuiMessageSink;
class CPingNetOp;
class CPrgSQLiteDBDKS;
class QLabel;
class QPushButton;
class QTableWidget;

// "Проверка связи": what the connection test found, one row per device (address, device,
// answers, reply times, what it said it is), the verdict for the network and, when replies are
// slow, the suggested answer timeout, which the network takes after a question.
class CDlgPingResult : public QDialog
{
    Q_OBJECT
public:
    CDlgPingResult(const CPingNetOp& op, const _PARAM_IO_NET_DEVICE_GROUP& group, CPrgSQLiteDBDKS& db,
                   CGuiMessageSink& sink, QWidget* parent = nullptr);

    QTableWidget* Table() const { return m_table; }
    QString GetVerdict() const;
    QString GetSuggestion() const;
    QPushButton* ApplyTimeoutButton() const { return m_applyTimeout; }
    // The network record was changed.
    bool IsNetChanged() const { return m_netChanged; }

    // "Установить время ожидания ответа": asks, then stores the suggested timeout.
    void OnApplyTimeout();

private:
    void FillTable();

    const CPingNetOp& m_op;
    const _PARAM_IO_NET_DEVICE_GROUP& m_group;
    CPrgSQLiteDBDKS& m_db;
    CGuiMessageSink& m_sink;
    QTableWidget* m_table = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_suggestion = nullptr;
    QPushButton* m_applyTimeout = nullptr;
    bool m_netChanged = false;
};
