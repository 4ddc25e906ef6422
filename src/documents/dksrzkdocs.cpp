/*
 * Maps a model type code to its document class; documents derived from CDKSRZK04DocBase also drop
 * their archive and parameters when a new document starts.
 */
#include "documents/dksrzkdocs.h"

#include "device/modeltable.h"

void CDKSRZK04DocBase::OnNewDocument()
{
    CDKSRZKDocBase::OnNewDocument();
    ClearArchAndParams();
}

CDKSRZKDocBase* CreateDeviceDocument(int typeDev)
{
    switch (typeDev) {
    case DEV_RZK04M_03: return new CDKSRZK04Doc;
    case DEV_RZK05M_03: return new CDKSRZK05Doc;
    case DEV_RZK04M_32: return new CDKSRZK0432Doc;
    case DEV_RZK05M_32: return new CDKSRZK0532Doc;
    case DEV_RZK17M_32: return new CDKSRZK1732Doc;
    case DEV_RZK04P_03: return new CDKSRZK04PDoc;
    case DEV_RZK04M_36: return new CDKSRZK0436Doc;
    default: return nullptr;
    }
}
