/*
 * Checks the plain-text status report built from objects, their networks and devices, and the
 * check results kept per network and per device id. BuildStatusReportLines writes each object's
 * name, then a box-drawn table for each network. The table's first row holds the network name, its
 * reachability and its wrapped error, followed by column heads and a divider plus rows for each
 * device. WrapReportText splits long texts into lines of at most 45 characters, and JoinLogLines
 * joins the lines with CR LF. The tests compare exact text and the columns of the box characters.
 */
#include "operations/statusreport.h"
#include "qstringprint.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a configured device with id, model, serial number and network address, 1 unless given.
_PARAM_IO_DEVICE Dev(int id, int type, const char* ser, int addr = 1)
{
    _PARAM_IO_DEVICE d;
    d.id_dev = id;
    d.type_dev = static_cast<uint8_t>(type);
    d.ser_num = QString::fromUtf8(ser);
    d.num_net = static_cast<uint8_t>(addr);
    return d;
}

_PARAM_IO_NET_DEVICE_GROUP Net(int id, const QString& name, CArrayEx<_PARAM_IO_DEVICE> devs)
{
    _PARAM_IO_NET_DEVICE_GROUP g;
    g.net.id_net_dev = id;
    g.net.name = name;
    g.devices = std::move(devs);
    return g;
}

// Gives the result of a device that answered, with its text, serial number and state word. Silent
// gives one that did not answer, with an optional error and a zero state.
_RESULT_CHECK_STATUS_DEV Answered(const char* text, const char* ser, uint16_t state)
{
    return {QString::fromUtf8(text), QString::fromUtf8(ser), 1, QString(), state};
}

_RESULT_CHECK_STATUS_DEV Silent(const char* text, const char* ser, const QString& error = {})
{
    return {QString::fromUtf8(text), QString::fromUtf8(ser), 0, error, 0};
}

// Vertical bars of a line (positions of │ and of the box corners and junctions).
std::vector<int> BarColumns(const QString& line)
{
    std::vector<int> cols;
    for (int i = 0; i < line.size(); ++i)
        if (QStringLiteral("│┌┐└┘├┤┬┴┼").contains(line.at(i)))
            cols.push_back(i);
    return cols;
}

// Returns the index of the first line with the given start, or -1. The tests require a positive
// index, since index 0 holds the object name.
int LineStartingWith(const QStringList& lines, const QString& start)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return i;
    return -1;
}

TEST(StatusReport, WrapsAtSeparatorsWithin45Characters)
{
    // A 45-character line fits whole, and a 46th character with no separator goes onto the next
    // line. A separator at the break is dropped. A word longer than 45 gets a line of its own.
    const QString a45(45, u'a');
    const QString x40(40, u'x');
    struct SCase
    {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("short text"), {QStringLiteral("short text")}},
        {a45, {a45}},
        {a45 + u'b', {a45, QStringLiteral("b")}},
        {a45 + QStringLiteral(" b"), {a45, QStringLiteral("b")}},
        {x40 + QStringLiteral(" yyyyyyyyyy"), {x40, QStringLiteral("yyyyyyyyyy")}},
        // A line ends before the last separator within reach, so the blanks before it stay.
        {x40 + QStringLiteral(" \t  yyy zz"), {x40 + QStringLiteral(" \t "), QStringLiteral("yyy zz")}},
        {QStringLiteral("abc def ") + a45 + QStringLiteral("ccc"),
         {QStringLiteral("abc def"), a45, QStringLiteral("ccc")}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(WrapReportText(c.text), c.lines) << c.text.toStdString();
}

TEST(StatusReport, UnreachableNetworkShowsItsErrorAndSilentDevices)
{
    const QString portError =
        QStringLiteral("Ошибка открытия порта COM7:\nустройство не найдено или занято другой программой");
    CArrayEx<_PARAM_IO_OBJ> objs(1);
    objs[0].name = QStringLiteral("Котельная");
    objs[0].networks.push_back(Net(4, QStringLiteral("Сеть 1"), {Dev(11, 1, "000123"), Dev(12, 3, "AB4567")}));
    CCheckStatNetMap nets{{4, {0, portError}}};
    CCheckStatDevMap devs{{11, Silent("RZK-04M-03", "000123")}, {12, Silent("RZK-04M-32", "AB4567")}};
    const QStringList lines = BuildStatusReportLines(objs, nets, devs);

    // Index 0 is the object name, 1 the top border, 2 the network row and 3 its error
    // continuation. Then come the divider and heads, and each device's divider and row, so the
    // first device row is at index 7.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Котельная"));
    // The name cell ends at column 44 and the status cell spans 44 to 62. The error's line break
    // becomes a space before wrapping, and its second part goes on a row whose other cells are
    // blank.
    EXPECT_EQ(lines[2].mid(0, 45), QStringLiteral("│ Сеть 1") + QString(36, u' ') + u'│');
    EXPECT_EQ(lines[2].mid(44, 19), QStringLiteral("│ Не доступна     │"));
    const QStringList wrapped = WrapReportText(QString(portError).replace(u'\n', u' '));
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(lines[2].mid(63), u' ' + wrapped[0].leftJustified(45) + u' ' + u'│');
    EXPECT_EQ(lines[3], u'│' + QString(43, u' ') + u'│' + QString(17, u' ') + QStringLiteral("│ ")
                            + wrapped[1].leftJustified(45) + QStringLiteral(" │"));
    // A silent device shows its text in a 32-wide cell, the serial number right-aligned in 8 and
    // Нет as its answer, with an empty state cell and a blank fault area.
    const QString expectedRow = QStringLiteral("│ RZK-04M-03") + QString(23, u' ')
                                + QStringLiteral("│  000123│Нет     │        │") + QString(47, u' ') + u'│';
    EXPECT_EQ(lines[7], expectedRow);
    EXPECT_EQ(lines[9].left(45), QStringLiteral("│ RZK-04M-32") + QString(23, u' ') + QStringLiteral("│  AB4567│"));
    // Every table line is 111 characters wide, with bars at columns 0 and 110.
    for (const QString& line : lines.mid(1)) {
        EXPECT_EQ(line.size(), 111) << line.toStdString();
        EXPECT_EQ(BarColumns(line).front(), 0);
        EXPECT_EQ(BarColumns(line).back(), 110);
    }
}

TEST(StatusReport, StateWordFaultsOnePerRowByFamily)
{
    CArrayEx<_PARAM_IO_OBJ> objs(1);
    objs[0].name = QStringLiteral("O");
    objs[0].networks.push_back(Net(1, QStringLiteral("N"), {Dev(1, 1, "111111"), Dev(2, 2, "222222")}));
    CCheckStatNetMap nets{{1, {1, QString()}}};
    CCheckStatDevMap devs{{1, Answered("RZK-04M-230 03 v1", "111111", 0x0101)},
                          {2, Answered("RZK-05M-230 03 v1", "222222", 0x0101)}};
    const QStringList lines = BuildStatusReportLines(objs, nets, devs);
    // head: name, top, network, divider, column heads; then per device a divider and rows.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("│ Доступна        │")));
    // Both devices report 0x0101, shown as right-aligned hex, and each fault goes on its own row.
    // The same word gives different texts for model 1 and model 2, so the texts depend on the
    // model family.
    EXPECT_EQ(lines[6].mid(35, 28), QStringLiteral("│  111111│Да      │  0x0101│"));
    EXPECT_EQ(lines[6].mid(64, 45), QStringLiteral("Отказ критическая неисправность").leftJustified(45));
    EXPECT_EQ(lines[7], u'│' + QString(34, u' ') + u'│' + QString(8, u' ') + u'│' + QString(8, u' ') + u'│'
                            + QString(8, u' ') + QStringLiteral("│ ")
                            + QStringLiteral("Низкое питание").leftJustified(45) + QStringLiteral(" │"));
    EXPECT_EQ(lines[9].mid(64, 45).trimmed(), QStringLiteral("Низкое питание"));
    EXPECT_EQ(lines[10].mid(64, 45).trimmed(), QStringLiteral("Авария в контуре A"));
    EXPECT_TRUE(lines[11].startsWith(u'└'));
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(line.size(), 111);
    // Device rows and their dividers share bars 0, 35, 44, 53, 62 and 110. The top border and the
    // network row join only at 44 and 62.
    const std::vector<int> devCols{0, 35, 44, 53, 62, 110};
    EXPECT_EQ(BarColumns(lines[3]), devCols);
    EXPECT_EQ(BarColumns(lines[4]), devCols);
    EXPECT_EQ(BarColumns(lines[6]), devCols);
    EXPECT_EQ(BarColumns(lines[11]), devCols);
    EXPECT_EQ(BarColumns(lines[1]), (std::vector<int>{0, 44, 62, 110}));
    EXPECT_EQ(BarColumns(lines[2]), (std::vector<int>{0, 44, 62, 110}));
}

TEST(StatusReport, CellsCutPushOrStayEmpty)
{
    CArrayEx<_PARAM_IO_OBJ> objs(1);
    objs[0].name = QStringLiteral("O");
    const QString name50 = QString(50, u'С');
    // Network 2 has no result at all; network 3's kind was unknown, so its device has none.
    objs[0].networks.push_back(Net(1, name50, {Dev(1, 4, "1234567890")}));
    objs[0].networks.push_back(Net(2, QStringLiteral("Без данных"), {}));
    objs[0].networks.push_back(Net(3, QStringLiteral("Неизвестный канал"), {Dev(3, 4, "333333")}));
    CCheckStatNetMap nets{{1, {1, QString()}},
                          {3, {0, QStringLiteral("Задан неизвестный канал соединения с прибором.")}}};
    CCheckStatDevMap devs{{1, Answered("RZK-05M-230 32 очень длинная строка идентификации", "1234567890", 0)}};
    const QStringList lines = BuildStatusReportLines(objs, nets, devs);

    // A network name over 41 characters is cut to 41, so the row stays 111 wide.
    EXPECT_EQ(lines[2].mid(2, 41), name50.left(41));
    EXPECT_EQ(lines[2].size(), 111);
    // A device text over 32 and a serial number over 8 push the right part outwards.
    const QString longText = QStringLiteral("RZK-05M-230 32 очень длинная строка идентификации");
    const QString row = lines[6];
    EXPECT_TRUE(row.startsWith(QStringLiteral("│ ") + longText + QStringLiteral(" │1234567890│Да      │        │ ")));
    // Device cells are not cut. The row grows by the text's excess over 32 plus the 2 serial
    // digits beyond 8.
    EXPECT_EQ(row.size(), 111 + (longText.size() - 32) + 2);
    EXPECT_TRUE(lines[7].startsWith(u'└'));

    // A network with no check result shows Нет данных and gets a divider, heads and the bottom
    // border, but no device rows.
    const int net2 = LineStartingWith(lines, QStringLiteral("│ Без данных"));
    ASSERT_GT(net2, 0);
    EXPECT_EQ(lines[net2].mid(44, 19), QStringLiteral("│ Нет данных      │"));
    EXPECT_EQ(lines[net2 + 3].front(), u'└');  // divider, heads, bottom: no device rows

    const int net3 = LineStartingWith(lines, QStringLiteral("│ Неизвестный"));
    ASSERT_GT(net3, 0);
    // The wrapped error runs onto a second row (46 characters do not fit in 45).
    EXPECT_EQ(lines[net3].mid(64, 45), QStringLiteral("Задан неизвестный канал соединения с").leftJustified(45));
    EXPECT_EQ(lines[net3 + 1].mid(64, 45).trimmed(), QStringLiteral("прибором."));
    // The error takes two rows and the divider comes next, so the column heads sit three rows
    // after the network row.
    EXPECT_TRUE(lines[net3 + 3].contains(QStringLiteral("Прибор")));
    EXPECT_EQ(lines[net3 + 4].front(), u'├');  // the device's divider ...
    EXPECT_EQ(lines[net3 + 5].front(), u'└');  // ... and no row of its own
}

TEST(StatusReport, ObjectsAreSeparatedByTwoEmptyLines)
{
    CArrayEx<_PARAM_IO_OBJ> objs(2);
    objs[0].name = QStringLiteral("Первый");
    objs[1].name = QStringLiteral("Второй");
    // Objects without networks give only their names. One CR LF entry sits between objects, which
    // joining with CR LF turns into two empty lines.
    const QStringList lines = BuildStatusReportLines(objs, {}, {});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Первый"), QStringLiteral("\r\n"), QStringLiteral("Второй")}));
    EXPECT_EQ(JoinLogLines(lines), QStringLiteral("Первый\r\n\r\n\r\nВторой"));
}

// A whole report: two objects, a network that could not be opened and one that could,
// devices that answered with and without faults, one with a serial number mismatch.
TEST(StatusReport, WholeReportMatchesTheGoldenFile)
{
    CArrayEx<_PARAM_IO_OBJ> objs(2);
    objs[0].id_obj_ctrl = 1;
    objs[0].name = QStringLiteral("Котельная №1");
    objs[0].networks.push_back(Net(10, QStringLiteral("RS-485 подвал"), {Dev(100, 1, "040001", 1), Dev(101, 2, "050002", 2)}));
    objs[0].networks.push_back(Net(11, QStringLiteral("Модем, ЦТП-3"), {Dev(102, 5, "170003", 1)}));
    objs[1].id_obj_ctrl = 2;
    objs[1].name = QStringLiteral("Школа");
    objs[1].networks.push_back(Net(12, QStringLiteral("TCP/IP шкаф автоматики"), {Dev(103, 6, "04P004", 3), Dev(104, 7, "043605", 4)}));

    // Network 11's error holds a line break, and device 104 carries its own error text, so the
    // golden text covers wrapped network errors and device errors.
    CCheckStatNetMap nets{
        {10, {1, QString()}},
        {11, {0, QStringLiteral("Модем не отвечает.\nПроверьте подключение модема к порту COM3 и его питание.")}},
        {12, {1, QString()}},
    };
    CCheckStatDevMap devs{
        {100, Answered("RZK-04M-230 03 v2.10 build 17", "040001", 0x0101)},
        {101, Answered("RZK-05M-230 03 v1.02", "050002", 0)},
        {102, Silent("RZK-17M-32", "170003")},
        {103, Answered("RZK-04P-230 03 v3.00", "04P004", 0x0030)},
        {104, Silent("RZK-04M-36", "043605",
                     QStringLiteral("Серийный номер прибора не совпадает с заданным!\nПрочитан: 043699"))},
    };
    const QString report = JoinLogLines(BuildStatusReportLines(objs, nets, devs));

    // DKS_OPS_TEST_DATA is a string literal joined with the file name at compile time; a file that
    // will not open stops the test and prints its name.
    QFile golden(QStringLiteral(DKS_OPS_TEST_DATA "/status_report.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    // The golden file keeps the report's own CR LF line ends.
    EXPECT_EQ(report, expected) << report.toStdString();
}

}  // namespace
