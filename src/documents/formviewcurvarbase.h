#pragma once

#include <QByteArray>
#include <QScrollArea>

#include <map>

class CDKSRZKDocBase;
class CLedButton;
class QGridLayout;
class QGroupBox;
class QLabel;
struct SCurLedGroup;
struct SCurValueRow;
struct SCurVarLayout;

// The current data page of a device window ("Текущие данные"): read and device time, the
// deviation of the device clock, the value fields and LEDs of the model's layout. Built from the
// layout tables; filled from the document's current values on hint 0, every field anew.
class CDKSRZKFormViewCurVarBase : public QScrollArea
{
    Q_OBJECT
public:
    // Controls of the header.
    enum EHeaderControl : int
    {
        IDC_READ_TIME = 1017,
        IDC_DEV_TIME = 1018,
        IDC_DEVIATION = 1019,
    };

    CDKSRZKFormViewCurVarBase(int type_dev, CDKSRZKDocBase* doc, QWidget* parent = nullptr);

    int GetTypeDev() const { return m_type; }
    CDKSRZKDocBase* GetDocument() const { return m_doc; }

    // Hint 0 refreshes the page; other hints are not its business.
    void OnUpdate(int hint);
    // Shows the document's current values; nothing happens without a device or values.
    void Refresh();

    // The value field or LED of a control id; nullptr when the model's page has none.
    QLabel* ValueLabel(int control) const;
    // "из базы данных" beside the read time, shown while the values come from the database.
    QLabel* StoredMark() const { return m_storedMark; }
    CLedButton* Led(int control) const;
    QString ValueText(int control) const;
    // Every control id of the page, value fields (header included) and LEDs.
    QList<int> ValueControls() const;
    QList<int> LedControls() const;

private:
    void Build(const SCurVarLayout& layout);
    QWidget* BuildHeader();
    QGroupBox* BuildSystemBox(const SCurVarLayout& layout, int place, const QString& title);
    QWidget* BuildCommonColumn(const SCurVarLayout& layout);
    QWidget* BuildLedGroup(const SCurLedGroup& group);
    QLabel* AddValue(int control, bool wide);
    void AddLabelledValue(QGridLayout* grid, int row, const SCurValueRow& value);
    QString FormatRow(const SCurValueRow& row, const QByteArray& record) const;

    int m_type;
    CDKSRZKDocBase* m_doc;
    const SCurVarLayout* m_layout = nullptr;
    std::map<int, QLabel*> m_values;
    QLabel* m_storedMark = nullptr;
    std::map<int, CLedButton*> m_leds;
};
