#pragma once

#include "operations/paramhistory.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// "История настроек": the stored settings sets of one device (time, read or written). One set
// chosen is compared with the device's current read, two with each other (older → newer); the
// differences are listed field by field as the write confirmation lists them. "Загрузить в
// страницы" closes the window with the chosen set (Accepted) for the pages to take as edits;
// it needs the current read the edits are made against.
class CDlgParamHistory : public QDialog
{
    Q_OBJECT
public:
    CDlgParamHistory(const QString& device, std::vector<SParamHistorySet> sets,
                     std::optional<SParamGroupSet> current, int64_t currentTime, QWidget* parent = nullptr);

    // The set to load after "Загрузить в страницы".
    const SParamGroupSet& GetChosen() const { return m_chosen; }

    // Chooses sets by their row (0 the newest); the comparison follows.
    void SelectRows(const std::vector<int>& rows);
    QTreeWidget* SetList() const { return m_sets; }
    QStringList Differences() const;
    QString ComparedText() const;
    QPushButton* LoadButton() const { return m_load; }

private:
    void OnSelectionChanged();
    void OnLoad();

    std::vector<SParamHistorySet> m_history;
    std::optional<SParamGroupSet> m_current;
    int64_t m_currentTime;
    QTreeWidget* m_sets = nullptr;
    QLabel* m_compared = nullptr;
    QListWidget* m_diff = nullptr;
    QPushButton* m_load = nullptr;
    SParamGroupSet m_chosen;
};

// A time of the history as the window shows it: "13.12.2026 15:40:05".
QString HistoryTimeText(int64_t time);
