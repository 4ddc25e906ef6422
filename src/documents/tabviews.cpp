/*
 * Creates the tab view of each model by handing its current-data page and parameters page to
 * AddPages, with nullptr for the middle page. CreateTabView maps a model code to one of these
 * classes, so a model missing from its switch gets no view.
 */
#include "documents/tabviews.h"

#include "documents/formviewcurvar.h"
#include "documents/formviewparam.h"

CDKSRZK04TabView::CDKSRZK04TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    // Only the current-data page is given the document; the parameters page is created without
    // arguments.
    AddPages(new CDKSRZK04FormViewCurVar(doc), nullptr, new CDKSRZK04FormViewParam);
}

CDKSRZK04PTabView::CDKSRZK04PTabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    // Uses the same current-data page class as CDKSRZK04TabView, with its own parameters page.
    AddPages(new CDKSRZK04FormViewCurVar(doc), nullptr, new CDKSRZK04PFormViewParam);
}

CDKSRZK05TabView::CDKSRZK05TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    AddPages(new CDKSRZK05FormViewCurVar(doc), nullptr, new CDKSRZK05FormViewParam);
}

CDKSRZK0432TabView::CDKSRZK0432TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    AddPages(new CDKSRZK0432FormViewCurVar(doc), nullptr, new CDKSRZK0432FormViewParam);
}

CDKSRZK0532TabView::CDKSRZK0532TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    AddPages(new CDKSRZK0532FormViewCurVar(doc), nullptr, new CDKSRZK0532FormViewParam);
}

CDKSRZK1732TabView::CDKSRZK1732TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    AddPages(new CDKSRZK1732FormViewCurVar(doc), nullptr, new CDKSRZK1732FormViewParam);
}

CDKSRZK0436TabView::CDKSRZK0436TabView(CDKSRZKDocBase* doc, QWidget* parent) : CDKSRZKViewBase(doc, parent)
{
    AddPages(new CDKSRZK0436FormViewCurVar(doc), nullptr, new CDKSRZK0436FormViewParam);
}

// Unknown codes return nullptr, which callers must check before using the view.
CDKSRZKViewBase* CreateTabView(int type_dev, CDKSRZKDocBase* doc, QWidget* parent)
{
    switch (type_dev) {
    case DEV_RZK04M_03: return new CDKSRZK04TabView(doc, parent);
    case DEV_RZK05M_03: return new CDKSRZK05TabView(doc, parent);
    case DEV_RZK04M_32: return new CDKSRZK0432TabView(doc, parent);
    case DEV_RZK05M_32: return new CDKSRZK0532TabView(doc, parent);
    case DEV_RZK17M_32: return new CDKSRZK1732TabView(doc, parent);
    case DEV_RZK04P_03: return new CDKSRZK04PTabView(doc, parent);
    case DEV_RZK04M_36: return new CDKSRZK0436TabView(doc, parent);
    default: return nullptr;
    }
}
