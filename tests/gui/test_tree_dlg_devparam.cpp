// The device dialog: address range, serial length, clashes with other devices, change mode and
// the model proposed for the next new device.
#include "tree_fixture.h"

#include "tree/comboboxdevtype.h"
#include "tree/dlgdevparam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tree_test;

namespace {

class DlgDevParamTest : public CTreeDbTest
{
protected:
    void SetUp() override
    {
        CTreeDbTest::SetUp();
        CDlgDevParam::SetProposedTypeDev(0);
        const int obj = m_store.AddObj(QStringLiteral("Котельная"), QString());
        m_netA = m_store.AddNet(obj, TcpNet(QStringLiteral("Сеть А")));
        m_netB = m_store.AddNet(obj, TcpNet(QStringLiteral("Сеть Б")));
        m_devA = m_store.AddDev(m_netA, QStringLiteral("123456"), 1, 5);
        ASSERT_GT(m_devA, 0);
        ASSERT_GT(m_store.AddDev(m_netB, QStringLiteral("654321"), 2, 7), 0);
    }
    void Enter(CDlgDevParam& dialog, int typeDev, const char* serNum, const char* numNet)
    {
        ASSERT_TRUE(dialog.TypeList()->SelectDevType(typeDev));
        dialog.SerNumEdit()->setText(QString::fromUtf8(serNum));
        dialog.NumNetEdit()->setText(QString::fromUtf8(numNet));
    }

    int m_netA = 0;
    int m_netB = 0;
    int m_devA = 0;
};

} // namespace

TEST_F(DlgDevParamTest, NewDeviceShowsItsPlaceTheModelsInNameOrderAndTheNextAddress)
{
    CDlgDevParam dialog(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть А"), m_netA);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры устройства"));
    EXPECT_EQ(dialog.ObjNameText()->text(), QStringLiteral("Котельная"));
    EXPECT_EQ(dialog.NetNameText()->text(), QStringLiteral("Сеть А"));
    EXPECT_TRUE(dialog.ObjNameText()->alignment() & Qt::AlignHCenter);
    QStringList names;
    for (int i = 0; i < dialog.TypeList()->count(); ++i)
        names << dialog.TypeList()->itemText(i);
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("RZK-04M-03 RZK-04M-32 RZK-04M-36 RZK-04P-03 RZK-05M-03 RZK-05M-32 RZK-17M-32"));
    EXPECT_EQ(dialog.TypeList()->currentText(), QStringLiteral("RZK-04M-03"));
    EXPECT_TRUE(dialog.TypeList()->isEnabled());
    EXPECT_EQ(dialog.NumNetEdit()->text(), QStringLiteral("6"));
    EXPECT_EQ(dialog.SerNumEdit()->maxLength(), 10);
    EXPECT_EQ(dialog.NumNetEdit()->maxLength(), 3);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(DlgDevParamTest, OkOnlyForAFreeAddressAndSerialNumber)
{
    CDlgDevParam dialog(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть А"), m_netA);
    const struct { int typeDev; const char* serNum; const char* numNet; bool ok; } cases[] = {
        {1, "12345", "10", false},      // five characters
        {1, " 12345 ", "10", false},    // five once trimmed
        {1, "111111", "10", true},
        {1, "111111", "0", false},
        {1, "111111", "248", false},
        {1, "111111", "1", true},
        {1, "111111", "247", true},
        {1, "111111", "", false},
        {1, "111111", "1x", false},
        {1, "111111", "5", false},      // address taken in this network
        {1, "111111", "7", true},       // address 7 is taken in the other network only
        {1, "123456", "10", false},     // same model and serial number
        {1, " 123456", "10", false},
        {2, "123456", "10", true},      // another model may have that number
        {2, "654321", "10", false},     // same model and number in another network
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serNum) + " / " + c.numNet + " / " + std::to_string(c.typeDev));
        Enter(dialog, c.typeDev, c.serNum, c.numNet);
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
    Enter(dialog, 4, " 777777 ", "012");
    dialog.OkButton()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSerNum(), QStringLiteral("777777"));
    EXPECT_EQ(dialog.GetNumNet(), 12);
    EXPECT_EQ(dialog.GetTypeDev(), 4);

    // The model chosen is proposed to the next new device.
    CDlgDevParam next(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть Б"), m_netB);
    EXPECT_EQ(next.TypeList()->GetSelDevType(), 4);
    EXPECT_EQ(next.NumNetEdit()->text(), QStringLiteral("8"));
}

TEST_F(DlgDevParamTest, ChangingKeepsTheModelAndNeedsANewAddressOrSerialNumber)
{
    ASSERT_GT(m_store.AddDev(m_netA, QStringLiteral("999999"), 1, 9), 0);
    CDlgDevParam::SetProposedTypeDev(3);
    CDlgDevParamChange dialog(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть А"), m_netA, m_devA,
                              QStringLiteral("123456"), 1, 5);
    EXPECT_FALSE(dialog.TypeList()->isEnabled());
    EXPECT_EQ(dialog.TypeList()->GetSelDevType(), 1);
    EXPECT_EQ(dialog.SerNumEdit()->text(), QStringLiteral("123456"));
    EXPECT_EQ(dialog.NumNetEdit()->text(), QStringLiteral("5"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    const struct { const char* serNum; const char* numNet; bool ok; } cases[] = {
        {"123456", "05", false},  // the same address written otherwise
        {"123456", "6", true},
        {"123456", "9", false},   // another device's address
        {"123457", "5", true},
        {"999999", "5", false},   // another device's serial number
        {"123456", "5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serNum) + " / " + c.numNet);
        dialog.SerNumEdit()->setText(QString::fromUtf8(c.serNum));
        dialog.NumNetEdit()->setText(QString::fromUtf8(c.numNet));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
    dialog.NumNetEdit()->setText(QStringLiteral("6"));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.GetNumNet(), 6);
    EXPECT_EQ(dialog.GetTypeDev(), 1);
    // Changing a device proposes nothing for the next new one.
    EXPECT_EQ(CDlgDevParam::ProposedTypeDev(), 3);
}

// A stored serial number longer than the edit takes for new input is shown whole and never
// written back cut: OK waits for a change, and a serial the tree refuses keeps it disabled.
TEST_F(DlgDevParamTest, AStoredSerialNumberIsShownWholeAndOkWaitsForAValidChange)
{
    const QString longSerial = QStringLiteral("ABCDEFGHIJKL");
    CDlgDevParamChange dialog(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть А"), m_netA, m_devA, longSerial, 1,
                              5);
    EXPECT_EQ(dialog.SerNumEdit()->text(), longSerial);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    const struct { const char* serNum; const char* numNet; bool ok; } cases[] = {
        {"ABCDEFGHIJKL", "6", false},  // a new address, the serial still one the tree refuses
        {"ABCDEFGHIJ", "5", true},     // shortened by the user
        {"ABCDEFGHIJ", "6", true},
        {"ABCDE\tGHIJ", "6", false},   // a control character
        {"ABCDEFGHIJKL", "5", false},  // back to what is stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serNum) + " / " + c.numNet);
        dialog.SerNumEdit()->setText(QString::fromUtf8(c.serNum));
        dialog.NumNetEdit()->setText(QString::fromUtf8(c.numNet));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }

    // A stored serial with blanks around it is no change either.
    CDlgDevParamChange padded(m_db, QStringLiteral("Котельная"), QStringLiteral("Сеть А"), m_netA, m_devA,
                              QStringLiteral("123456 "), 1, 5);
    EXPECT_EQ(padded.SerNumEdit()->text(), QStringLiteral("123456 "));
    EXPECT_FALSE(padded.OkButton()->isEnabled());
}
