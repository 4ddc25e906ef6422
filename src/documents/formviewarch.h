#pragma once

#include "documents/archshown.h"

#include <QDateTime>
#include <QWidget>

#include <cstdint>

class CArchChart;
class CArchRangeBox;
class CArchTableModel;
class CArchTableView;
class CDKSRZKDocBase;
class QLabel;
class QSplitter;

// The hourly archive page of a device window. Its pickers ("с" .. "по") choose a span of
// hours; the page shows the hours of that span kept in the database together with those read
// from the device in this window, as a table (newest hour on top) and as a chart of the
// temperatures, with a line that says where they come from. It follows its document itself:
// a range change or an archive hint rebuilds table and chart. The pickers reach from the
// oldest stored hour or the device's capacity back from now, whichever is older, up to the
// last full hour; on opening they span the newest stored hours (a capacity of them at most).
// A read takes the span's hours after the newest stored one, within the device's capacity.
class CDKSRZKFormViewArchBase : public QWidget
{
    Q_OBJECT
public:
    ~CDKSRZKFormViewArchBase() override;

    int GetTypeDev() const { return m_typeDev; }
    CDKSRZKDocBase* GetDocument() const { return m_doc; }

    // The range the archive read takes: the last hour ("по") and the count of whole hours from
    // the first hour to be read to the last, both included (0 when nothing of the span can be
    // read). When "по" lies after the newest stored hour, the read starts after that hour.
    void GetArchRange(QDateTime& start, int& hours) const;
    // The page shows hours, stored or read; the export takes exactly these.
    bool CanExport() const { return m_shown.Hours() > 0; }
    const SArchShown& Shown() const { return m_shown; }
    QLabel* SourceLine() const { return m_source; }
    // Hours of archive a read may span for this page's model.
    unsigned GetArchCapacity() const;

    // Spans the pickers over the capacity ending one hour before `now` (seconds since 1970),
    // widened to the stored span, and shows the stored hours. Done on creation with the clock.
    void ResetRange(int64_t now);
    // Lets "по" go up to the hour before `now` (a window left open offers the new hours).
    void ExtendToNow(int64_t now);

    // Rebuilds table and chart from the stored and read hours of the range.
    void Refresh();

    CArchRangeBox* RangeBox() const { return m_range; }
    CArchTableView* Table() const { return m_table; }
    CArchTableModel* TableModel() const { return m_model; }
    CArchChart* Chart() const { return m_chart; }

signals:
    // The first or last hour of the range has changed.
    void RangeChanged();
    // Table and chart were rebuilt (the shown hours may have changed).
    void ShownChanged();

protected:
    CDKSRZKFormViewArchBase(CDKSRZKDocBase* doc, int typeDev, QWidget* parent);

private:
    void OnUpdate(int hint);
    void ApplyStoredSpan();
    // Moves the pickers out to the hours of the document's read archive that lie outside them.
    void CoverReadHours();
    void ClearData();

    CDKSRZKDocBase* m_doc;
    int m_typeDev;
    CArchRangeBox* m_range = nullptr;
    CArchTableModel* m_model = nullptr;
    CArchTableView* m_table = nullptr;
    CArchChart* m_chart = nullptr;
    QSplitter* m_splitter = nullptr;
    QLabel* m_source = nullptr;
    SArchShown m_shown;
    int64_t m_capacityFloor = 0;  // the oldest hour the device's archive still holds
    int64_t m_appliedStoredLast = -1;  // the stored span the pickers were set to last
};

// The archive page of a document's model, or nullptr for an unknown model.
CDKSRZKFormViewArchBase* CreateFormViewArch(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
