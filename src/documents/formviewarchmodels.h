/*
 * Gives one archive page class for each model. Each class passes a fixed type code to
 * CDKSRZKFormViewArchBase, and that code alone picks the table columns, chart series, archive kind
 * and capacity. CDKSRZK1732FormViewArchH derives from CDKSRZK0532FormViewArchH but passes its own
 * code through the protected constructor.
 */
#pragma once

#include "device/modeltable.h"
#include "documents/formviewarch.h"

// The archive pages by model. Each fixes the model whose columns and chart lines it shows;
// models 1 and 6 share one page.

class CDKSRZK04FormViewArchH : public CDKSRZKFormViewArchBase
{
    Q_OBJECT
public:
    // DEV_RZK04P_03 documents also use this page, so for them the base sees DEV_RZK04M_03, not
    // their own code.
    explicit CDKSRZK04FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewArchBase(doc, DEV_RZK04M_03, parent)
    {
    }
};

class CDKSRZK05FormViewArchH : public CDKSRZKFormViewArchBase
{
    Q_OBJECT
public:
    explicit CDKSRZK05FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewArchBase(doc, DEV_RZK05M_03, parent)
    {
    }
};

class CDKSRZK0432FormViewArchH : public CDKSRZKFormViewArchBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0432FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewArchBase(doc, DEV_RZK04M_32, parent)
    {
    }
};

class CDKSRZK0532FormViewArchH : public CDKSRZKFormViewArchBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0532FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewArchBase(doc, DEV_RZK05M_32, parent)
    {
    }

protected:
    // This constructor lets a derived page reuse this class while handing the base another model's
    // code.
    CDKSRZK0532FormViewArchH(CDKSRZKDocBase* doc, int typeDev, QWidget* parent)
        : CDKSRZKFormViewArchBase(doc, typeDev, parent)
    {
    }
};

class CDKSRZK1732FormViewArchH : public CDKSRZK0532FormViewArchH
{
    Q_OBJECT
public:
    // A cast to CDKSRZK0532FormViewArchH succeeds for this page, yet its columns and capacity are
    // those of DEV_RZK17M_32.
    explicit CDKSRZK1732FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZK0532FormViewArchH(doc, DEV_RZK17M_32, parent)
    {
    }
};

class CDKSRZK0436FormViewArchH : public CDKSRZKFormViewArchBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0436FormViewArchH(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewArchBase(doc, DEV_RZK04M_36, parent)
    {
    }
};
