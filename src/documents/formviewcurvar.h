/*
 * Gives one current-data page class for each model. Each class only passes its type code to
 * CDKSRZKFormViewCurVarBase, which takes the layout from GetCurVarLayout and filters rows by the
 * same code. DEV_RZK04P_03 has no class here, although its layout exists.
 */
#pragma once

#include "device/modeltable.h"
#include "documents/formviewcurvarbase.h"

// The current data pages by model. Models 1 and 6 share one page, 2 and 4 one layout with
// their own state words; 3, 5 and 7 show the two-system layout with fewer or more fields.

class CDKSRZK04FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    // This page gets the one-system layout: a single system box with the common values, and four
    // LED boxes below.
    explicit CDKSRZK04FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK04M_03, doc, parent) {}
};

class CDKSRZK05FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    // This page shares kLayout106 with CDKSRZK0532FormViewCurVar, but state words are worded by
    // GetStateVocabulary for its own code.
    explicit CDKSRZK05FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK05M_03, doc, parent) {}
};

class CDKSRZK0432FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    // The row masks leave this model its temperatures but not its pressures or the run time of
    // pumps Н3 and Н4.
    explicit CDKSRZK0432FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK04M_32, doc, parent) {}
};

class CDKSRZK0532FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    explicit CDKSRZK0532FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK05M_32, doc, parent) {}
};

class CDKSRZK1732FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    // Only this model shows the analog output positions and the Тнв value and source rows.
    explicit CDKSRZK1732FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK17M_32, doc, parent) {}
};

class CDKSRZK0436FormViewCurVar : public CDKSRZKFormViewCurVarBase
{
    Q_OBJECT
public:
    // The row masks drop every system temperature and pressure for this model; only the crystal
    // temperature stays.
    explicit CDKSRZK0436FormViewCurVar(CDKSRZKDocBase* doc, QWidget* parent = nullptr)
        : CDKSRZKFormViewCurVarBase(DEV_RZK04M_36, doc, parent) {}
};
