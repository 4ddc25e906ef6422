/*
 * Picks the archive page class for a document's device type, returning nullptr for a null document
 * or an unlisted type. DEV_RZK04M_03 and DEV_RZK04P_03 both get CDKSRZK04FormViewArchH, which
 * passes DEV_RZK04M_03 to the base, so both get the same columns, chart series and capacity.
 */
#include "documents/formviewarchmodels.h"

#include "documents/dksrzkdocbase.h"

CDKSRZKFormViewArchBase* CreateFormViewArch(CDKSRZKDocBase* doc, QWidget* parent)
{
    if (!doc)
        return nullptr;
    switch (doc->GetTypeDev()) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        return new CDKSRZK04FormViewArchH(doc, parent);
    case DEV_RZK05M_03:
        return new CDKSRZK05FormViewArchH(doc, parent);
    case DEV_RZK04M_32:
        return new CDKSRZK0432FormViewArchH(doc, parent);
    case DEV_RZK05M_32:
        return new CDKSRZK0532FormViewArchH(doc, parent);
    case DEV_RZK17M_32:
        return new CDKSRZK1732FormViewArchH(doc, parent);
    case DEV_RZK04M_36:
        return new CDKSRZK0436FormViewArchH(doc, parent);
    default:
        return nullptr;
    }
}
