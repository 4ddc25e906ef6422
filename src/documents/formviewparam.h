#pragma once

#include "device/modeltable.h"
#include "documents/paramview.h"

// The parameters pages by model: each is the page builder's view of its model.

// Models 1 and 6 share their pages but for the sensor settings.
class CDKSRZK04FormViewParamBase : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    using CDKSRZKFormViewParam::CDKSRZKFormViewParam;
};

class CDKSRZK04FormViewParam : public CDKSRZK04FormViewParamBase
{
    Q_OBJECT
public:
    explicit CDKSRZK04FormViewParam(QWidget* parent = nullptr) : CDKSRZK04FormViewParamBase(DEV_RZK04M_03, parent) {}
};

class CDKSRZK04PFormViewParam : public CDKSRZK04FormViewParamBase
{
    Q_OBJECT
public:
    explicit CDKSRZK04PFormViewParam(QWidget* parent = nullptr) : CDKSRZK04FormViewParamBase(DEV_RZK04P_03, parent) {}
};

class CDKSRZK05FormViewParam : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    explicit CDKSRZK05FormViewParam(QWidget* parent = nullptr) : CDKSRZKFormViewParam(DEV_RZK05M_03, parent) {}
};

class CDKSRZK0432FormViewParam : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    explicit CDKSRZK0432FormViewParam(QWidget* parent = nullptr) : CDKSRZKFormViewParam(DEV_RZK04M_32, parent) {}
};

class CDKSRZK0436FormViewParam : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    explicit CDKSRZK0436FormViewParam(QWidget* parent = nullptr) : CDKSRZKFormViewParam(DEV_RZK04M_36, parent) {}
};

class CDKSRZK0532FormViewParam : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    explicit CDKSRZK0532FormViewParam(QWidget* parent = nullptr) : CDKSRZKFormViewParam(DEV_RZK05M_32, parent) {}
};

class CDKSRZK1732FormViewParam : public CDKSRZKFormViewParam
{
    Q_OBJECT
public:
    explicit CDKSRZK1732FormViewParam(QWidget* parent = nullptr) : CDKSRZKFormViewParam(DEV_RZK17M_32, parent) {}
};

// The parameters page of a model's window, or nullptr for an unknown model.
CDKSRZKFormViewParam* CreateFormViewParam(int type_dev, QWidget* parent = nullptr);
