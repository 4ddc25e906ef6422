#pragma once

#include "documents/dksrzkdocbase.h"

// The documents of the seven models. They hold the same fields; the one-system models 1 and 6
// also start without archive and parameters on a new document. The export of every model is
// the engine's, which picks the model's bindings by its type code.

class CDKSRZK04DocBase : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
    void OnNewDocument() override;
};

class CDKSRZK04Doc : public CDKSRZK04DocBase
{
    Q_OBJECT
public:
    using CDKSRZK04DocBase::CDKSRZK04DocBase;
};

class CDKSRZK04PDoc : public CDKSRZK04DocBase
{
    Q_OBJECT
public:
    using CDKSRZK04DocBase::CDKSRZK04DocBase;
};

class CDKSRZK05Doc : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
};

class CDKSRZK0432Doc : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
};

class CDKSRZK0532Doc : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
};

class CDKSRZK1732Doc : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
};

class CDKSRZK0436Doc : public CDKSRZKDocBase
{
    Q_OBJECT
public:
    using CDKSRZKDocBase::CDKSRZKDocBase;
};

// A new document of a model (1..7), or nullptr for an unknown model code.
CDKSRZKDocBase* CreateDeviceDocument(int typeDev);
