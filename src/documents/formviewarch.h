#pragma once

#include <QDateTime>
#include <QWidget>

#include <cstdint>

class CArchChart;
class CArchRangeBox;
class CArchTableModel;
class CArchTableView;
class CDKSRZKDocBase;
class QSplitter;

// The hourly archive page of a device window. It holds the span of hours the archive read
// takes ("с" .. "по"), and shows the archive block last read into the document as a table
// (newest hour on top) and as a chart of the temperatures. It follows its document itself:
// an archive hint rebuilds table and chart; before any archive is read in this run, every
// hint proposes to read only the hours after those kept in the database.
class CDKSRZKFormViewArchBase : public QWidget
{
    Q_OBJECT
public:
    ~CDKSRZKFormViewArchBase() override;

    int GetTypeDev() const { return m_typeDev; }
    CDKSRZKDocBase* GetDocument() const { return m_doc; }

    // The range the archive read takes: the last hour ("по") and the count of whole hours from
    // the first hour to the last, both included.
    void GetArchRange(QDateTime& start, int& hours) const;
    // The export may be started from this page.
    bool CanExport() const { return true; }
    // Hours of archive a read may span for this page's model.
    unsigned GetArchCapacity() const;

    // Spans the pickers over the capacity ending one hour before `now` (seconds since 1970),
    // then proposes from the stored span as an update would. Done on creation with the clock.
    void ResetRange(int64_t now);

    // Rebuilds table and chart from the document's archive block.
    void Refresh();

    CArchRangeBox* RangeBox() const { return m_range; }
    CArchTableView* Table() const { return m_table; }
    CArchTableModel* TableModel() const { return m_model; }
    CArchChart* Chart() const { return m_chart; }

signals:
    // The first or last hour of the range has changed.
    void RangeChanged();

protected:
    CDKSRZKFormViewArchBase(CDKSRZKDocBase* doc, int typeDev, QWidget* parent);

private:
    void OnUpdate(int hint);
    void ProposeFromStoredSpan();
    void ClearData();

    CDKSRZKDocBase* m_doc;
    int m_typeDev;
    CArchRangeBox* m_range = nullptr;
    CArchTableModel* m_model = nullptr;
    CArchTableView* m_table = nullptr;
    CArchChart* m_chart = nullptr;
    QSplitter* m_splitter = nullptr;
};

// The archive page of a document's model, or nullptr for an unknown model.
CDKSRZKFormViewArchBase* CreateFormViewArch(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
