// The network dialog: defaults of a new network, the number rules of each kind, kind list and
// tabs following each other, and serial ports coming and going while it is open.
#include "tree_fixture.h"

#include "link/serialportmap.h"
#include "support/pty.h"
#include "tree/comboboxcomports.h"
#include "tree/dlgnetparam.h"
#include "tree/dlgnetparampages.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

using namespace tree_test;

namespace {

// The serial ports the dialogs see: only those of the test's own settings, never the machine's.
class DlgNetParamTest : public ::testing::Test
{
protected:
    // Each test sees only the ports it plugs in. Earlier entries are cleared first, and the port
    // lists are given a source that reads the test's settings.
    void SetUp() override
    {
        ClearPorts();
        // Each call of this source builds a new map from the settings as they are at that moment.
        // Because of this, a port plugged or unplugged during a test appears in the next map.
        CComboBoxCOMports::SetPortMapSource([] {
            CSerialPortMap map;
            QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
            map.AddSettings(settings);
            return map;
        });
    }
    // Removes the ports and resets the source to an empty callable, so later tests do not read
    // this test's settings.
    void TearDown() override
    {
        ClearPorts();
        CComboBoxCOMports::SetPortMapSource({});
    }
    static void ClearPorts()
    {
        QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
        // Removing the whole SerialPorts group drops every COM entry that Plug wrote.
        settings.remove(QStringLiteral("SerialPorts"));
    }
    // Plugs in a pseudo-terminal as the port of the number.
    std::unique_ptr<dks_test::Pty> Plug(unsigned number)
    {
        // The pseudo-terminal lives as long as the returned pointer. Resetting the pointer unplugs
        // the port, as the unplugging test does.
        auto pty = std::make_unique<dks_test::Pty>();
        QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
        // For example, Plug(7) writes the key SerialPorts/COM7 with the slave path as its value.
        settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(number), QString::fromStdString(pty->SlavePath()));
        return pty;
    }
    static QString Text(QWidget* page, const char* name)
    {
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (edit)
            return edit->text();
        auto* list = page->findChild<QComboBox*>(QString::fromLatin1(name));
        return list ? list->currentText() : QStringLiteral("<none>");
    }
    static void Set(QWidget* page, const char* name, const QString& text)
    {
        auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name));
        // A failed ASSERT returns only from this helper, so the calling test goes on with the next
        // row.
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    static void Choose(QWidget* page, const char* name, const QString& text)
    {
        auto* list = page->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr) << name;
        // findText matches the whole text and returns -1 when the item is absent; the check below
        // catches that case.
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
};

} // namespace

TEST_F(DlgNetParamTest, NewNetworkShowsTheDefaultsOfEveryKind)
{
    // The port must stay alive for the whole test. COM3 is the only port, so both the serial and
    // the modem lists show it.
    auto port = Plug(3);
    CDlgNetParam dialog(CDlgNetParam::NewNetRecord());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры сети приборов"));
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Сеть приборов №"));
    EXPECT_EQ(dialog.RepeatsEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.ModeList()->currentText(), QStringLiteral("RTU"));
    EXPECT_EQ(dialog.KindList()->currentText(), QStringLiteral("COM-порт"));
    // The tabs follow the kind list's order: index 0 is serial, 1 is modem, 2 is TCP/IP. Later
    // tests rely on this order.
    ASSERT_EQ(dialog.Sheet()->count(), 3);
    EXPECT_EQ(dialog.Sheet()->tabText(0) + dialog.Sheet()->tabText(1) + dialog.Sheet()->tabText(2),
              QStringLiteral("Параметры COMПараметры МодемПараметры TCP/IP"));
    EXPECT_EQ(dialog.Sheet()->currentIndex(), 0);

    // The IP address and the telephone number start empty. OK is still enabled at the end, because
    // the new record's kind is serial and only that page is checked.
    const struct { QWidget* page; const char* control; const char* text; } expected[] = {
        {dialog.PageCOM(), "listPort", "COM3"},
        {dialog.PageCOM(), "listBaud", "115200"},
        {dialog.PageCOM(), "listParity", "Нет"},
        {dialog.PageCOM(), "listStopBits", "1"},
        {dialog.PageCOM(), "editDelAnsw", "1000"},
        {dialog.PageCOM(), "editDelBytesMax", "300"},
        {dialog.PageModem(), "listPort", "COM3"},
        {dialog.PageModem(), "listBaud", "9600"},
        {dialog.PageModem(), "listStopBits", "1"},
        {dialog.PageModem(), "editDelAnsw", "5000"},
        {dialog.PageModem(), "editDelBytesMax", "300"},
        {dialog.PageModem(), "editDelRing", "30000"},
        {dialog.PageModem(), "editNumTel", ""},
        {dialog.PageTCPIP(), "editIp", ""},
        {dialog.PageTCPIP(), "editPort", "10001"},
        {dialog.PageTCPIP(), "editDelOpen", "6000"},
        {dialog.PageTCPIP(), "editDelAnsw", "500"},
        {dialog.PageTCPIP(), "editDelBytesMax", "200"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.control);
        EXPECT_EQ(Text(e.page, e.control), QString::fromUtf8(e.text));
    }
    // The serial page is complete with the only port there is.
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(DlgNetParamTest, RepeatsAreAWholeNumberFromZeroToFiftyAndTheArrowsStayInside)
{
    auto port = Plug(1);
    CDlgNetParam dialog(CDlgNetParam::NewNetRecord());
    // Two characters allow "51" to be typed, so the range check, not the length, is what refuses
    // it.
    EXPECT_EQ(dialog.RepeatsEdit()->maxLength(), 2);
    const struct { const char* text; bool ok; } cases[] = {
        {"51", false}, {"", false}, {" ", false}, {"50", true}, {"0", true}, {"-1", false}, {"+7", true},
        {"7x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialog.RepeatsEdit()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
    // A step never leaves 0..50. Text that does not parse steps from 0, so "ab" up gives 1. An
    // over-range value is pulled back into the range, so "99" down gives 50, not 98.
    const struct { const char* from; int steps; const char* to; } arrows[] = {
        {"50", 1, "50"}, {"0", -1, "0"}, {"49", 1, "50"}, {"7", -1, "6"}, {"ab", 1, "1"}, {"", -1, "0"}, {"99", -1, "50"},
    };
    for (const auto& a : arrows) {
        SCOPED_TRACE(std::string(a.from) + " " + std::to_string(a.steps));
        dialog.RepeatsEdit()->setText(QString::fromUtf8(a.from));
        dialog.RepeatsUpDown()->stepBy(a.steps);
        EXPECT_EQ(dialog.RepeatsEdit()->text(), QString::fromUtf8(a.to));
    }
    // The last arrow case left "50", which is valid.
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // A name of blanks only counts as empty.
    dialog.NameEdit()->setText(QStringLiteral("  "));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(DlgNetParamTest, OnlyThePageOfTheChosenKindIsCheckedWithItsOwnLimits)
{
    auto port = Plug(2);
    CDlgNetParam dialog(CDlgNetParam::NewNetRecord());
    QWidget* com = dialog.PageCOM();
    QWidget* modem = dialog.PageModem();
    QWidget* tcp = dialog.PageTCPIP();
    // The rows run in order, and each one changes a single control, so earlier entries carry over.
    // The serial delay is left at "abc" while the modem is chosen, and the last row sets it to
    // "1000" so the serial page is valid again when that kind returns.
    const struct { int kind; QWidget* page; const char* control; const char* text; bool ok; } cases[] = {
        {0, com, "editDelAnsw", "60000", true},
        {0, com, "editDelAnsw", "60001", false},
        {0, com, "editDelAnsw", "60000", true},
        {0, com, "editDelBytesMax", "", false},
        {0, com, "editDelBytesMax", "0", true},
        // The modem needs a telephone number even though the serial page is complete.
        {1, modem, "editNumTel", "", false},
        {1, modem, "editNumTel", "   ", false},
        {1, modem, "editNumTel", "8 800 555", true},
        {1, modem, "editDelAnsw", "300000", true},
        {1, modem, "editDelAnsw", "300001", false},
        {1, modem, "editDelAnsw", "5000", true},
        {1, modem, "editDelRing", "300001", false},
        {1, modem, "editDelRing", "300000", true},
        {1, modem, "editDelBytesMax", "60001", false},
        {1, modem, "editDelBytesMax", "60000", true},
        // The serial page may hold anything while another kind is chosen.
        {1, com, "editDelAnsw", "abc", true},
        {2, tcp, "editIp", "10.0.0.5", true},
        {2, tcp, "editPort", "0", false},
        {2, tcp, "editPort", "65535", true},
        {2, tcp, "editPort", "65536", false},
        {2, tcp, "editPort", "1", true},
        {2, tcp, "editDelOpen", "-5", false},
        {2, tcp, "editDelOpen", "60000", true},
        {2, tcp, "editIp", "  ", false},
        {0, com, "editDelAnsw", "1000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " = " + c.text + " kind " + std::to_string(c.kind));
        // The kind is set before the control, so OK reflects the page of the kind in that row.
        dialog.KindList()->setCurrentIndex(c.kind);
        Set(c.page, c.control, QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
    // Typing beyond the edits' lengths is refused.
    const struct { QWidget* page; const char* control; int length; } lengths[] = {
        {com, "editDelAnsw", 5}, {com, "editDelBytesMax", 5}, {modem, "editDelAnsw", 6}, {modem, "editDelBytesMax", 5},
        {modem, "editDelRing", 6}, {modem, "editNumTel", 20}, {tcp, "editPort", 5}, {tcp, "editDelOpen", 5},
        {tcp, "editDelAnsw", 5}, {tcp, "editDelBytesMax", 5},
    };
    // These lengths limit what can be typed. The upper range limits, such as 60000 and 300000, fit
    // within them.
    for (const auto& l : lengths) {
        SCOPED_TRACE(l.control);
        EXPECT_EQ(l.page->findChild<QLineEdit*>(QString::fromLatin1(l.control))->maxLength(), l.length);
    }
}

TEST_F(DlgNetParamTest, KindListAndTabsFollowEachOtherAndOkStoresTheChosenKindOnly)
{
    auto port = Plug(4);
    _PARAM_NET_DEV net = CDlgNetParam::NewNetRecord();
    net.name = QStringLiteral("Сеть 1");
    net.type_connect = CONNECT_COM;
    net.com.num_com = 4;
    net.com.baud = 9600;
    net.com.del_answ = 1500;
    net.modem.num_tel = QStringLiteral("123");
    CDlgNetParam dialog(net);
    EXPECT_EQ(Text(dialog.PageCOM(), "listBaud"), QStringLiteral("9600"));

    // A click on the tab chooses the kind; choosing the kind shows its tab.
    dialog.Sheet()->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(dialog.KindList()->currentText(), QStringLiteral("TCP/IP"));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.KindList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Sheet()->currentIndex(), 1);

    // This edit is made while the modem kind is chosen. It stays on the page but, as the end of
    // the test shows, is not stored.
    Set(dialog.PageCOM(), "editDelAnsw", QStringLiteral("2000"));
    Set(dialog.PageTCPIP(), "editIp", QStringLiteral(" plc.local "));
    Set(dialog.PageTCPIP(), "editPort", QStringLiteral("502"));
    dialog.Sheet()->tabBar()->setCurrentIndex(2);
    // Switching kinds left every page as entered.
    EXPECT_EQ(Text(dialog.PageCOM(), "editDelAnsw"), QStringLiteral("2000"));
    EXPECT_EQ(Text(dialog.PageModem(), "editNumTel"), QStringLiteral("123"));
    // The first mode is stored as modbus_mode 0.
    dialog.ModeList()->setCurrentIndex(0);
    dialog.RepeatsEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();

    // Only the chosen kind's group is read back from its page. The TCP open delay was never typed,
    // so it keeps the new record's 6000.
    const _PARAM_NET_DEV& out = dialog.GetRecord();
    EXPECT_EQ(out.type_connect, CONNECT_TCPIP);
    EXPECT_EQ(out.modbus_mode, 0);
    EXPECT_EQ(out.cnt_rep, 3);
    EXPECT_EQ(out.tcpip.ip, QStringLiteral("plc.local"));
    EXPECT_EQ(out.tcpip.port, 502);
    EXPECT_EQ(out.tcpip.del_open, 6000);
    // The serial group keeps what it came in with, not what was typed on its page.
    EXPECT_EQ(out.com.del_answ, 1500u);
    EXPECT_EQ(out.com.baud, 9600u);
}

TEST_F(DlgNetParamTest, StoredValuesOutsideTheListsShowTheListsFallbacks)
{
    auto port = Plug(5);
    // The mode and the kind are out of range, and so are several baud, parity and stop-bit values.
    // The checks below give the item each list falls back to.
    _PARAM_NET_DEV net = CDlgNetParam::NewNetRecord();
    net.modbus_mode = 7;
    net.type_connect = 9;
    net.com.baud = 4800;
    net.com.paritet = 4;
    net.com.stop_bits = 1;
    net.modem.baud = 57600;
    net.modem.paritet = 1;
    net.modem.stop_bits = 5;
    CDlgNetParam dialog(net);
    EXPECT_EQ(dialog.ModeList()->currentText(), QStringLiteral("RTU"));
    // With an unknown kind, the serial kind is shown, so the serial page is the one checked.
    EXPECT_EQ(dialog.KindList()->currentText(), QStringLiteral("COM-порт"));
    EXPECT_EQ(Text(dialog.PageCOM(), "listBaud"), QStringLiteral("115200"));
    EXPECT_EQ(Text(dialog.PageCOM(), "listParity"), QStringLiteral("Чет"));
    EXPECT_EQ(Text(dialog.PageCOM(), "listStopBits"), QStringLiteral("1"));
    EXPECT_EQ(Text(dialog.PageModem(), "listBaud"), QStringLiteral("9600"));
    EXPECT_EQ(Text(dialog.PageModem(), "listParity"), QStringLiteral("Нечет"));
    EXPECT_EQ(Text(dialog.PageModem(), "listStopBits"), QStringLiteral("2"));

    // What the lists store back.
    Choose(dialog.PageCOM(), "listStopBits", QStringLiteral("2"));
    Choose(dialog.PageCOM(), "listBaud", QStringLiteral("19200"));
    // Nothing was chosen for parity, yet the fallback the list showed is stored. The port number
    // comes from COM5, the only port plugged in.
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.GetRecord().type_connect, CONNECT_COM);
    EXPECT_EQ(dialog.GetRecord().com.stop_bits, 2);
    EXPECT_EQ(dialog.GetRecord().com.baud, 19200u);
    EXPECT_EQ(dialog.GetRecord().com.paritet, 2);
    EXPECT_EQ(dialog.GetRecord().com.num_com, 5);
}

TEST_F(DlgNetParamTest, UnpluggingTheOnlyPortEmptiesTheListAndPluggingItInFillsItAgain)
{
    auto port = Plug(7);
    _PARAM_NET_DEV net = CDlgNetParam::NewNetRecord();
    net.type_connect = CONNECT_COM;
    net.com.num_com = 7;
    CDlgNetParam dialog(net);
    CComboBoxCOMports* list = dialog.PageCOM()->PortList();
    ASSERT_EQ(list->currentText(), QStringLiteral("COM7"));
    ASSERT_TRUE(dialog.OkButton()->isEnabled());

    // The pseudo-terminal is destroyed, so its slave path disappears.
    port.reset();
    // The list notices the change only some time later, so the test polls until it empties. The
    // modem page's list empties as well.
    ASSERT_TRUE(WaitFor([&] { return list->count() == 0; }));
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->GetSelPortNum(), 0u);
    EXPECT_EQ(dialog.PageModem()->PortList()->count(), 0);
    // With no port on the chosen serial kind, the serial page is incomplete.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    // Plugging the same number back in refills the list and selects that port again.
    port = Plug(7);
    ASSERT_TRUE(WaitFor([&] { return list->count() == 1; }));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->GetSelPortNum(), 7u);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(DlgNetParamTest, ARefreshKeepsTheSelectedPort)
{
    auto first = Plug(2);
    auto second = Plug(12);
    // The list is built on its own, without a dialog, and fills itself from the port source.
    CComboBoxCOMports list;
    list.SelectPort(12);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentText(), QStringLiteral("COM12"));
    auto third = Plug(1);
    list.RefreshPorts();
    // Ports are ordered by number, not by text, so COM12 comes after COM2.
    EXPECT_EQ(list.itemText(0) + list.itemText(1) + list.itemText(2), QStringLiteral("COM1COM2COM12"));
    EXPECT_EQ(list.GetSelPortNum(), 12u);
    // A port that is not listed leaves the selection as it is.
    list.SelectPort(99);
    EXPECT_EQ(list.GetSelPortNum(), 12u);
    // A stored COM1 is not found in "COM12" when COM1 is gone.
    third.reset();
    list.RefreshPorts();
    list.SelectPort(2);
    list.SelectPort(1);
    EXPECT_EQ(list.GetSelPortNum(), 2u);
    // When the selected port leaves, the first one is selected.
    third = Plug(1);
    list.RefreshPorts();
    list.SelectPort(12);
    // Once the selected COM12 is unplugged, a refresh falls back to the first item, which is COM1.
    second.reset();
    list.RefreshPorts();
    EXPECT_EQ(list.GetSelPortNum(), 1u);
}
