#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QListWidget;
class QPushButton;

// "Копировать настройки в...": the device that takes the settings of another one, chosen from
// the devices of the same model (id and the text naming it).
class CDlgCopyTarget : public QDialog
{
    Q_OBJECT
public:
    using Candidate = std::pair<int, QString>;
    CDlgCopyTarget(const QString& source, std::vector<Candidate> candidates, QWidget* parent = nullptr);

    // The chosen device after OK; 0 when none.
    int GetTarget() const;
    void SelectRow(int row);
    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

private:
    std::vector<Candidate> m_candidates;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};
