/*
 * Renders the status check results as text lines for a log: each object's name, then a box-drawn
 * table for each network. The table head shows whether the network could be reached and its error;
 * below it comes one row group per device with its text, serial number, answer, state word and
 * descriptions. WrapReportText wraps long texts to the description column, and they run on over
 * extra rows with blank cells in the other columns. The network part and the device part share one
 * outer width, so their borders meet on the separator between them.
 */
#include "operations/statusreport.h"

#include "device/valuetextwords.h"

namespace {

// Column widths of the network part and the device part of a box.
constexpr int kNetNameWidth = 41;
// Each padded cell is its text width plus a blank on both sides: 43, 17 and 47 in the network
// head, 34 for the device text and 8 for the narrow cells. Both kinds of row come to 111
// characters with their borders.
constexpr int kReachWidth = 15;
constexpr int kDescWidth = 45;
constexpr int kDevTextWidth = 32;
constexpr int kNarrowWidth = 8;

const QChar kH(0x2500), kV(0x2502), kTL(0x250C), kTR(0x2510), kBL(0x2514), kBR(0x2518),
    kLT(0x251C), kRT(0x2524), kTT(0x252C), kBT(0x2534), kX(0x253C);

QString Dashes(int n)
{
    return QString(n, kH);
}

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

bool IsWrapSeparator(const QString& text, qsizetype i)
{
    // The end of the text counts as a separator, so WrapReportText can always break there.
    if (i >= text.size())
        return true;
    const QChar c = text.at(i);
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A failure text as description lines: line feeds become blanks, then it is wrapped;
// one empty line when there is nothing to say.
QStringList ErrorLines(const QString& error)
{
    // Callers take first(), so every path returns at least one line.
    if (error.isEmpty())
        return {QString()};
    QString flat = error;
    flat.replace(u'\n', u' ');
    QStringList lines = WrapReportText(flat, kDescWidth);
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString ReachabilityText(const CCheckStatNetMap& netResults, int id_net_dev)
{
    const auto it = netResults.find(id_net_dev);
    if (it == netResults.end())
        return QStringLiteral("Нет данных");
    return it->second.opened ? QStringLiteral("Доступна") : QStringLiteral("Не доступна");
}

QStringList NetworkDescription(const CCheckStatNetMap& netResults, int id_net_dev)
{
    const auto it = netResults.find(id_net_dev);
    // A description appears only for a network that could not be opened and has an error text.
    if (it == netResults.end() || it->second.opened || it->second.error.isEmpty())
        return {QString()};
    return ErrorLines(it->second.error);
}

void AppendNetworkHead(QStringList& out, const _PARAM_IO_NET_DEVICE_GROUP& group,
                       const CCheckStatNetMap& netResults)
{
    const int id = group.net.id_net_dev;
    const QStringList desc = NetworkDescription(netResults, id);
    out << kTL + Dashes(43) + kTT + Dashes(17) + kTT + Dashes(47) + kTR;
    out << kV + u' ' + group.net.name.leftJustified(kNetNameWidth, u' ', true) + u' ' + kV + u' '
               + ReachabilityText(netResults, id).leftJustified(kReachWidth, u' ', true) + u' ' + kV
               + u' ' + desc.first().leftJustified(kDescWidth) + u' ' + kV;
    for (qsizetype i = 1; i < desc.size(); ++i)
        out << kV + Blanks(43) + kV + Blanks(17) + kV + u' ' + desc.at(i).leftJustified(kDescWidth)
                   + u' ' + kV;
    // Counting the left border as 0, the crossings fall at 44 and 62, where the network head's
    // column borders stand, so both parts line up.
    out << kLT + Dashes(34) + kTT + Dashes(8) + kX + Dashes(8) + kTT + Dashes(8) + kX + Dashes(47)
               + kRT;
    out << kV + u' ' + QStringLiteral("Прибор").leftJustified(kDevTextWidth, u' ', true) + u' ' + kV
               + QStringLiteral("S/№").rightJustified(kNarrowWidth) + kV
               + QStringLiteral("Доступ").rightJustified(kNarrowWidth) + kV
               + QStringLiteral("Ошибки").leftJustified(kNarrowWidth) + kV + u' '
               + QStringLiteral("Описание").leftJustified(kDescWidth) + u' ' + kV;
}

void AppendDeviceRows(QStringList& out, const _PARAM_IO_DEVICE& dev,
                      const _RESULT_CHECK_STATUS_DEV& res)
{
    QStringList desc;
    if (res.answered) {
        desc = ListErrorTexts(dev.type_dev, res.state);
        if (desc.isEmpty())
            desc << QString();
    } else {
        desc = ErrorLines(res.error);
    }
    const QString answer = res.answered ? QStringLiteral("Да") : QStringLiteral("Нет");
    // The state word shows only when it is nonzero, as four hex digits: 18 gives 0x0012.
    const QString state =
        res.state != 0 ? QString::asprintf("0x%04X", static_cast<unsigned>(res.state)) : QString();
    out << kV + u' ' + res.dev_text.leftJustified(kDevTextWidth) + u' ' + kV
               + res.ser_num.rightJustified(kNarrowWidth) + kV + answer.leftJustified(kNarrowWidth)
               + kV + state.rightJustified(kNarrowWidth) + kV + u' '
               + desc.first().leftJustified(kDescWidth) + u' ' + kV;
    for (qsizetype i = 1; i < desc.size(); ++i)
        out << kV + Blanks(34) + kV + Blanks(8) + kV + Blanks(8) + kV + Blanks(8) + kV + u' '
                   + desc.at(i).leftJustified(kDescWidth) + u' ' + kV;
}

}  // namespace

QStringList WrapReportText(const QString& text, int width)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype p = 0;
    // Example with width 5 on "abc def": searching down from 5, the first separator is the blank
    // at 3, which gives "abc". The blank is skipped, and the end of the text at 7 gives "def". A
    // line with no separator is cut at the width.
    while (p < n) {
        qsizetype end = p + width;
        // q stops at p+1, so a line is never empty and p always advances.
        for (qsizetype q = std::min<qsizetype>(p + width, n); q >= p + 1; --q) {
            if (IsWrapSeparator(text, q)) {
                end = q;
                break;
            }
        }
        lines << text.mid(p, end - p);
        p = end;
        while (p < n && IsWrapSeparator(text, p))
            ++p;
    }
    return lines;
}

QStringList BuildStatusReportLines(const CArrayEx<_PARAM_IO_OBJ>& objects,
                                   const CCheckStatNetMap& netResults,
                                   const CCheckStatDevMap& devResults)
{
    QStringList out;
    bool first = true;
    for (const _PARAM_IO_OBJ& obj : objects) {
        if (!first)
            out << QStringLiteral("\r\n");
        first = false;
        out << obj.name;
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
            AppendNetworkHead(out, group, netResults);
            for (const _PARAM_IO_DEVICE& dev : group.devices) {
                out << kLT + Dashes(34) + kX + Dashes(8) + kX + Dashes(8) + kX + Dashes(8) + kX
                           + Dashes(47) + kRT;
                // A device without a result still gets its separator line, but no row.
                const auto it = devResults.find(dev.id_dev);
                if (it != devResults.end())
                    AppendDeviceRows(out, dev, it->second);
            }
            // A network with no devices closes its box straight after the column header row.
            out << kBL + Dashes(34) + kBT + Dashes(8) + kBT + Dashes(8) + kBT + Dashes(8) + kBT
                       + Dashes(47) + kBR;
        }
    }
    return out;
}

QString JoinLogLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}
