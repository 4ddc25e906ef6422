#pragma once

#include <QDateTime>
#include <QTabWidget>

class CDKSRZKDocBase;
class CDKSRZKFormViewParam;

// The tab view of a device window: pages 0 "Текущие данные", 1 "Часовые архивы",
// 2 "Параметры". The main window asks it what the device commands may do.
class CDKSRZKViewBase : public QTabWidget
{
    Q_OBJECT
public:
    explicit CDKSRZKViewBase(CDKSRZKDocBase* doc, QWidget* parent = nullptr) : QTabWidget(parent), m_doc(doc) {}

    CDKSRZKDocBase* GetDocument() const { return m_doc; }

    virtual int GetActivePage() const { return 0; }
    virtual bool CanWriteParam() const { return false; }
    virtual bool CanExport() const { return false; }
    // The parameters page, which builds the groups a write sends; null when there is none.
    virtual CDKSRZKFormViewParam* GetParamPage() const { return nullptr; }
    virtual void SetActivePage(int index) { setCurrentIndex(index & 0xFF); }
    virtual void GetArchRange(QDateTime& start, int& hours) const
    {
        start = QDateTime::currentDateTime();
        hours = 0;
    }

signals:
    // Something that the enabling of the main window's commands looks at has changed.
    void CommandStateChanged();

private:
    CDKSRZKDocBase* m_doc = nullptr;
};
