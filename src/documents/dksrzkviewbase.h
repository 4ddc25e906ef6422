#pragma once

#include <QDateTime>
#include <QKeySequence>
#include <QTabWidget>

class CDKSRZKDocBase;
class CDKSRZKFormViewArchBase;
class CDKSRZKFormViewCurVarBase;
class CDKSRZKFormViewParam;
class QMenu;
class QPrinter;

// The tab view of a device window: pages 0 "Текущие данные", 1 "Часовые архивы",
// 2 "Параметры", tabs at the top. The main window asks it what the device commands may do;
// it prints the active page and offers the "Редактировать" menu on a right click.
class CDKSRZKViewBase : public QTabWidget
{
    Q_OBJECT
public:
    enum EPageIndex : int
    {
        PAGE_CUR_VAL = 0,
        PAGE_ARCH_H = 1,
        PAGE_PARAM = 2,
    };

    explicit CDKSRZKViewBase(CDKSRZKDocBase* doc, QWidget* parent = nullptr);

    CDKSRZKDocBase* GetDocument() const { return m_doc; }

    // The index of the active page; 0 when it is none of the three.
    virtual int GetActivePage() const;
    // The parameters page is active and holds changes to write.
    virtual bool CanWriteParam() const;
    // The archive page is active and shows hours (stored or read).
    virtual bool CanExport() const;
    // Activates the page of the index (passed through PageIndex); a missing page changes nothing.
    virtual void SetActivePage(int index);
    // The read range of the archive page; without one, the outputs stay as they are.
    virtual void GetArchRange(QDateTime& start, int& hours) const;
    virtual int PageIndex(int index) const { return index & 0xFF; }

    CDKSRZKFormViewCurVarBase* CurVarPage() const { return m_curVar; }
    CDKSRZKFormViewArchBase* ArchPage() const { return m_arch; }
    CDKSRZKFormViewParam* ParamPage() const { return m_param; }
    // The parameters page, which builds the groups a write sends; null when there is none.
    virtual CDKSRZKFormViewParam* GetParamPage() const { return m_param; }
    // The page of an index; nullptr when the view has none.
    QWidget* Page(int index) const;

    // Draws the active page onto the printer, scaled to fit the paper (the archive page prints
    // every hour it shows, then its chart); false when the printer could not be started.
    bool PrintActivePage(QPrinter& printer) const;
    // The "Редактировать" menu: cut, copy and paste acting on the focused widget of the view.
    QMenu* CreateEditMenu(QWidget* parent);
    // Cuts, copies or pastes in the focused widget of the view; false when none has the focus.
    bool EditFocused(QKeySequence::StandardKey key);

signals:
    // Something that the enabling of the main window's commands looks at has changed.
    void CommandStateChanged();

protected:
    // Adds the three pages in their order and remembers them; a null page is left out.
    void AddPages(CDKSRZKFormViewCurVarBase* curVar, CDKSRZKFormViewArchBase* arch, CDKSRZKFormViewParam* param);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnDocUpdated(int hint);
    QWidget* EditTarget() const;

    CDKSRZKDocBase* m_doc = nullptr;
    CDKSRZKFormViewCurVarBase* m_curVar = nullptr;
    CDKSRZKFormViewArchBase* m_arch = nullptr;
    CDKSRZKFormViewParam* m_param = nullptr;
};
