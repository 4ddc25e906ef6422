// The object dialog: the name test without regard to letter case, and change mode needing a
// real change before OK.
#include "tree_fixture.h"

#include "tree/dlgobjname.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tree_test;

namespace {

class DlgObjNameTest : public CTreeDbTest
{
protected:
    void SetUp() override
    {
        CTreeDbTest::SetUp();
        m_idBoiler = m_store.AddObj(QStringLiteral("Котельная"), QStringLiteral("ул. Мира, 1"));
        ASSERT_GT(m_idBoiler, 0);
        ASSERT_GT(m_store.AddObj(QStringLiteral("Школа №5"), QString()), 0);
    }
    int m_idBoiler = 0;
};

} // namespace

TEST_F(DlgObjNameTest, AddingRefusesEmptyAndTakenNamesInAnyLetterCase)
{
    CDlgObjName dialog(m_db.GetDB());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Данные объекта учёта"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    const struct { const char* name; bool ok; } cases[] = {
        {"   ", false},
        {"котельная", false},
        {" КОТЕЛЬНАЯ ", false},
        {"Котельная", false},
        {"школа №5", false},
        {"Котельная №2", true},
        {"  Баня  ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.NameEdit()->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
    dialog.CommentEdit()->setPlainText(QStringLiteral("  за рекой \n"));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetName(), QStringLiteral("Баня"));
    EXPECT_EQ(dialog.GetComment(), QStringLiteral("за рекой"));
}

TEST_F(DlgObjNameTest, ChangingNeedsARealChangeAndMayKeepItsOwnName)
{
    CDlgObjNameChange dialog(m_db.GetDB(), m_idBoiler, QStringLiteral("Котельная"), QStringLiteral("ул. Мира, 1"));
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Котельная"));
    EXPECT_EQ(dialog.CommentEdit()->toPlainText(), QStringLiteral("ул. Мира, 1"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    // Retyping the same text, or adding blanks only, is no change.
    dialog.NameEdit()->setText(QStringLiteral("Котельная "));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Another letter case of its own name is a change, and its own name does not clash.
    dialog.NameEdit()->setText(QStringLiteral("КОТЕЛЬНАЯ"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // Another object's name clashes.
    dialog.NameEdit()->setText(QStringLiteral("ШКОЛА №5"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.NameEdit()->setText(QStringLiteral("Котельная"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.CommentEdit()->setPlainText(QStringLiteral("ул. Мира, 3"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.GetName() + QLatin1Char('|') + dialog.GetComment(), QStringLiteral("Котельная|ул. Мира, 3"));
}
