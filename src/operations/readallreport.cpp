/*
 * Renders the outcome of "Считать всё" as box-drawn text tables, one list entry per line. For each
 * object, AppendNetwork emits one table per network: a head row with the network's name,
 * reachability and error, a column header, then one row per device. Rule draws the horizontal
 * lines and Row the bordered text rows. Both use the same cell width vectors, so the bars line up.
 * Results are looked up by id_net_dev and id_dev, and a device with no result still gets a row.
 */
#include "operations/readallreport.h"

#include "device/clockdeviationtext.h"
#include "device/modeltable.h"
#include "operations/statusreport.h"

#include <algorithm>
#include <vector>

namespace {

// Inner widths of the cells: the network head (name, reachability, error) and the device
// rows (model, serial number, hours, clock deviation, result). Both rows are 111 characters wide with their bars.
const std::vector<int> kHeadCells{43, 17, 47};
const std::vector<int> kDevCells{24, 8, 8, 18, 47};

// Light box-drawing lines; the corners and junctions in Rule come from the same light set.
const QChar kH(0x2500), kV(0x2502);

// The vertical bars of a row of cells, as positions from the left border.
std::vector<int> BarPositions(const std::vector<int>& cells)
{
    std::vector<int> bars;
    int at = 0;
    // Each bar sits one past its cell, counting the bars before it: kDevCells gives inner bars at
    // 25, 34, 43 and 62, and the right border is left out.
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
        at += cells[i] + 1;
        bars.push_back(at);
    }
    return bars;
}

bool Has(const std::vector<int>& bars, int pos)
{
    return std::find(bars.begin(), bars.end(), pos) != bars.end();
}

// A horizontal line between a row above and a row below (either may be empty): the
// junctions join the bars that meet it.
QString Rule(const std::vector<int>& above, const std::vector<int>& below)
{
    const std::vector<int> up = BarPositions(above);
    const std::vector<int> down = BarPositions(below);
    // The width comes from whichever side has cells, so both sides must add up alike: each table
    // gives 110, which makes a 111-character line.
    const std::vector<int>& any = above.empty() ? below : above;
    int width = 0;
    for (int w : any)
        width += w + 1;
    QString line(width + 1, kH);
    const bool hasUp = !above.empty();
    const bool hasDown = !below.empty();
    line[0] = hasUp && hasDown ? QChar(0x251C) : hasDown ? QChar(0x250C) : QChar(0x2514);
    line[width] = hasUp && hasDown ? QChar(0x2524) : hasDown ? QChar(0x2510) : QChar(0x2518);
    // A bar from both sides gives a cross, from above only an up-tee, from below only a down-tee:
    // under the head row, 44 gets an up-tee, 25, 34 and 43 get down-tees, and 62, shared by both
    // tables, gets a cross.
    for (int p = 1; p < width; ++p) {
        const bool u = Has(up, p);
        const bool d = Has(down, p);
        if (u && d)
            line[p] = QChar(0x253C);
        else if (u)
            line[p] = QChar(0x2534);
        else if (d)
            line[p] = QChar(0x252C);
    }
    return line;
}

// One table row of texts, each cell padded (left or right aligned) and cut to its width.
struct SCell
{
    QString text;
    bool right = false;
};

QString Row(const std::vector<int>& cells, const std::vector<SCell>& texts)
{
    QString line(kV);
    for (size_t i = 0; i < cells.size(); ++i) {
        // One space of padding on each side, so the text is fitted to the width minus 2 and cut
        // when longer; texts needs an entry for every cell.
        const int inner = cells[i] - 2;
        const SCell& c = texts[i];
        const QString t = c.right ? c.text.rightJustified(inner, u' ', true) : c.text.leftJustified(inner, u' ', true);
        line += u' ' + t + u' ' + kV;
    }
    return line;
}

// A text as lines of the widest column; one empty line when there is nothing to say.
QStringList Wrapped(const QString& text)
{
    // Line breaks are flattened and the text is wrapped to 45, the inner width of the last cell in
    // both tables.
    QString flat = text;
    flat.replace(u'\n', u' ');
    QStringList lines = WrapReportText(flat, kHeadCells.back() - 2);
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void AppendNetwork(QStringList& out, const _PARAM_IO_NET_DEVICE_GROUP& group, const CReadAllNetMap& nets,
                   const CReadAllDevMap& devs)
{
    const auto net = nets.find(group.net.id_net_dev);
    // A network with no record shows "Нет данных"; an error is shown only for one that did not
    // open.
    QString reach = QStringLiteral("Нет данных");
    QStringList desc{QString()};
    if (net != nets.end()) {
        reach = net->second.opened ? QStringLiteral("Доступна") : QStringLiteral("Не доступна");
        if (!net->second.opened)
            desc = Wrapped(net->second.error);
    }
    out << Rule({}, kHeadCells);
    out << Row(kHeadCells, {{group.net.name}, {reach}, {desc.first()}});
    for (qsizetype i = 1; i < desc.size(); ++i)
        out << Row(kHeadCells, {{}, {}, {desc.at(i)}});
    out << Rule(kHeadCells, kDevCells);
    out << Row(kDevCells, {{QStringLiteral("Прибор")},
                           {QStringLiteral("S/№"), true},
                           {QStringLiteral("Часов"), true},
                           {QStringLiteral("Часы прибора")},
                           {QStringLiteral("Результат")}});
    for (const _PARAM_IO_DEVICE& dev : group.devices) {
        out << Rule(kDevCells, kDevCells);
        const auto it = devs.find(dev.id_dev);
        QString hours;
        QString clock;
        if (it != devs.end()) {
            // A finished device with no new hours shows 0, while an unfinished one that read none
            // stays blank.
            if (it->second.hoursRead > 0 || it->second.done)
                hours = QString::number(it->second.hoursRead);
            if (it->second.clockDeviation)
                clock = ClockDeviationText(*it->second.clockDeviation).trimmed();
            // A deviation that is present but trims to an empty text shows "0с.", so a read clock
            // never leaves the cell empty.
            if (it->second.clockDeviation && clock.isEmpty())
                clock = QStringLiteral("0с.");
        }
        const QStringList result = Wrapped(ReadAllResultText(devs, dev.id_dev));
        out << Row(kDevCells, {{GetDevTypeName(dev.type_dev)}, {dev.ser_num, true}, {hours, true}, {clock},
                               {result.first()}});
        for (qsizetype i = 1; i < result.size(); ++i)
            out << Row(kDevCells, {{}, {}, {}, {}, {result.at(i)}});
    }
    out << Rule(kDevCells, {});
}

}  // namespace

QString ReadAllResultText(const CReadAllDevMap& devResults, int idDev)
{
    const auto it = devResults.find(idDev);
    if (it == devResults.end())
        return QStringLiteral("не считан");
    if (it->second.done)
        return QStringLiteral("выполнено");
    // A result that is neither done nor carries an error also reads "не считан".
    return it->second.error.isEmpty() ? QStringLiteral("не считан") : it->second.error;
}

QStringList BuildReadAllReportLines(const CArrayEx<_PARAM_IO_OBJ>& objects, const CReadAllNetMap& netResults,
                                    const CReadAllDevMap& devResults)
{
    QStringList out;
    bool first = true;
    for (const _PARAM_IO_OBJ& obj : objects) {
        if (!first)
            out << QStringLiteral("\r\n");
        first = false;
        out << obj.name;
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
            AppendNetwork(out, group, netResults, devResults);
    }
    return out;
}
