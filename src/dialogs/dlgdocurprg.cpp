/*
 * Hands the base window this class's enum values. All of them are nonzero, so every control and
 * both clips get built.
 */
#include "dialogs/dlgdocurprg.h"

void CDlgDoCurPrg::InitControlIds(SOpDlgControlIds& ids)
{
    ids.opText = IDC_OP_TEXT;
    ids.detailText = IDC_DETAIL_TEXT;
    ids.firstAnim = IDC_FIRST_ANIM;
    ids.firstClip = IDR_FIRST_CLIP;
    ids.secondAnim = IDC_SECOND_ANIM;
    ids.secondClip = IDR_SECOND_CLIP;
    ids.progress = IDC_PROGRESS;
}
