// The archive page follows its document: which hints fill it, and a document without device.
#include "documents_arch_fixture.h"

#include "documents/archchart.h"
#include "documents/archtablemodel.h"

namespace {

using namespace archtest;

TEST(ArchPage, OnlyTheArchiveHintOfADeviceFillsThePage)
{
    const struct
    {
        const char* what;
        int idDev;
        int hint;
        int rows;
    } cases[] = {
        {"archive hint", 7, CDKSRZKDocBase::HINT_ARCH_H, 2},
        {"current values hint", 7, CDKSRZKDocBase::HINT_CUR_VAL, 0},
        {"parameters hint", 7, CDKSRZKDocBase::HINT_PARAM, 0},
        {"no device", 0, CDKSRZKDocBase::HINT_ARCH_H, 0},
    };
    for (const auto& c : cases) {
        SArchPage p(7, c.idDev);
        p.doc->SetArchH(Block(5, {{At(2025, 3, 13, 1, 0), {}, {{15, 100}}}, {At(2025, 3, 13, 2, 0), {}, {{15, 101}}}}));
        p.doc->UpdateAllViews(c.hint);
        EXPECT_EQ(p.page->TableModel()->rowCount(), c.rows) << c.what;
        EXPECT_EQ(p.page->Chart()->Series(0)->dataCount(), c.rows) << c.what;
    }
}

}  // namespace
