#pragma once

#include "dialogs/dlgdocuropbase.h"

// The progress window of template 348: two animations on top of each other, the operation
// text, the detail text and the progress bar in one place, "Прервать" at the bottom.
class CDlgDoCurPrg : public CDlgDoCurOpBase
{
    Q_OBJECT
public:
    using CDlgDoCurOpBase::CDlgDoCurOpBase;

    enum EControlId : int
    {
        IDC_OP_TEXT = 1015,
        IDC_DETAIL_TEXT = 1016,
        IDC_FIRST_ANIM = 1014,
        IDR_FIRST_CLIP = 351,
        IDC_SECOND_ANIM = 1017,
        IDR_SECOND_CLIP = 352,
        IDC_PROGRESS = 1187,
    };

protected:
    void InitControlIds(SOpDlgControlIds& ids) override;
};
