#pragma once

#include "documents/dksrzkviewbase.h"

// The tab views of the seven models: each adds its model's three pages. Model 6 shows the
// current data and archive pages of model 1 with its own parameters page.

class CDKSRZK04TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK04TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK04PTabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK04PTabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK05TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK05TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK0432TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0432TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK0532TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0532TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK1732TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK1732TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

class CDKSRZK0436TabView : public CDKSRZKViewBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0436TabView(CDKSRZKDocBase* doc, QWidget* parent = nullptr);
};

// The tab view of a model (1..7) on the document; nullptr for an unknown model.
CDKSRZKViewBase* CreateTabView(int type_dev, CDKSRZKDocBase* doc, QWidget* parent = nullptr);
