/*
 * Maps a model number to its parameters page class, and each class hands its own model number to
 * the shared page builder. An unknown model gets nullptr and nothing is allocated.
 */
#include "documents/formviewparam.h"

CDKSRZKFormViewParam* CreateFormViewParam(int type_dev, QWidget* parent)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
        return new CDKSRZK04FormViewParam(parent);
    case DEV_RZK05M_03:
        return new CDKSRZK05FormViewParam(parent);
    case DEV_RZK04M_32:
        return new CDKSRZK0432FormViewParam(parent);
    case DEV_RZK05M_32:
        return new CDKSRZK0532FormViewParam(parent);
    case DEV_RZK17M_32:
        return new CDKSRZK1732FormViewParam(parent);
    case DEV_RZK04P_03:
        return new CDKSRZK04PFormViewParam(parent);
    case DEV_RZK04M_36:
        return new CDKSRZK0436FormViewParam(parent);
    default:
        return nullptr;
    }
}
