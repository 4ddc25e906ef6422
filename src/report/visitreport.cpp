/*
 * Builds an HTML visit report for a list of devices from the database, plus one chart description
 * for each device that has archive data. BuildVisitReport loads the object tree once and finds
 * each device in it. For each device it writes a heading, an identity table, the settings section
 * and the archive section into report.html. The archive section also pushes its chart into
 * report.charts under the image name its img tag uses. The helpers in the anonymous namespace only
 * append to the shared html string, in the order the report shows them. ListObjectDevices supplies
 * the device ids of one object in tree order.
 */
#include "report/visitreport.h"

#include "device/archfieldcatalog.h"
#include "device/modeltable.h"
#include "device/rzkdataitem.h"
#include "operations/paramdiff.h"
#include "operations/paramhistory.h"
#include "report/archchartseries.h"
#include "storage/prgsqlitedbdks.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// Shows day and minute only; seconds are dropped, so a span ending 23:59:59 prints as 23:59.
QString TimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString TimeText(int64_t secs)
{
    return TimeText(QDateTime::fromSecsSinceEpoch(secs));
}

QString Esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Always one decimal with a dot, whatever the user's locale: 12.345 gives "12.3".
QString Number(double value)
{
    return QLocale::c().toString(value, 'f', 1);
}

// Only the fields of the chosen connection type are read; any other type_connect value gives the
// "not chosen" text.
QString ConnectionText(const _PARAM_NET_DEV& net)
{
    switch (net.type_connect) {
    case CONNECT_COM:
        return QStringLiteral("COM%1, %2 бит/с").arg(net.com.num_com).arg(net.com.baud);
    case CONNECT_MODEM:
        return QStringLiteral("модем на COM%1, телефон %2").arg(net.modem.num_com).arg(net.modem.num_tel);
    case CONNECT_TCPIP:
        return QStringLiteral("TCP/IP %1:%2").arg(net.tcpip.ip).arg(net.tcpip.port);
    default:
        return QStringLiteral("способ связи не выбран");
    }
}

// Where a device sits in the tree. The pointers point into the object array the search ran over,
// so they are valid only while that array lives.
struct SDevicePlace
{
    QString object;
    const _PARAM_NET_DEV* net = nullptr;
    const _PARAM_IO_DEVICE* dev = nullptr;
};

// Searches objects, then networks, then devices; the first device with the id wins. place is left
// untouched when none matches.
bool FindDevice(const CArrayEx<_PARAM_IO_OBJ>& objects, int idDev, SDevicePlace& place)
{
    for (const _PARAM_IO_OBJ& obj : objects)
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
            for (const _PARAM_IO_DEVICE& dev : group.devices)
                if (dev.id_dev == idDev) {
                    place = {obj.name, &group.net, &dev};
                    return true;
                }
    return false;
}

// Both cells are escaped, so label and value go in as plain text.
void AppendRow(QString& html, const QString& label, const QString& value)
{
    html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(Esc(label), Esc(value));
}

// Needs place filled by a successful FindDevice, because it dereferences both pointers.
void AppendIdentity(QString& html, const SDevicePlace& place)
{
    const _PARAM_IO_DEVICE& dev = *place.dev;
    html += QStringLiteral("<table cellpadding=\"3\">");
    AppendRow(html, QStringLiteral("Объект"), place.object);
    AppendRow(html, QStringLiteral("Сеть"), QStringLiteral("%1 (%2)").arg(place.net->name, ConnectionText(*place.net)));
    AppendRow(html, QStringLiteral("Модель"), GetDevTypeName(dev.type_dev));
    AppendRow(html, QStringLiteral("Заводской номер"), dev.ser_num);
    AppendRow(html, QStringLiteral("Идентификатор"), GetDevTypeIdStr(dev.type_dev));
    AppendRow(html, QStringLiteral("Сетевой адрес"), QString::number(dev.num_net));
    html += QStringLiteral("</table>");
}

// Both ends count: a time equal to span.to is inside.
bool InSpan(int64_t secs, const SVisitSpan& span)
{
    return secs >= span.from.toSecsSinceEpoch() && secs <= span.to.toSecsSinceEpoch();
}

// The set in force at the end of the visit and every write of the visit against the set before it.
bool AppendSettings(QString& html, CPrgSQLiteDBDKS& db, int idDev, const SVisitSpan& span)
{
    std::vector<SParamHistorySet> sets;  // newest first
    if (!LoadParamHistory(db, idDev, sets))
        return false;
    html += QStringLiteral("<h3>Настройки</h3>");
    // Counting from the newest, the first set taken at or before the visit's end is the one in
    // force then; sets read after the visit are passed over.
    const auto current = std::find_if(sets.begin(), sets.end(), [&](const SParamHistorySet& s) {
        return s.time <= span.to.toSecsSinceEpoch();
    });
    // No set is that old, so the device's settings were never read by the end of the visit; this
    // is reported in the text, not as an error.
    if (current == sets.end()) {
        html += QStringLiteral("<p>Настройки прибора не считаны.</p>");
        return true;
    }
    html += QStringLiteral("<p>Набор настроек: %1 %2.</p>").arg(ParamSourceText(current->source), TimeText(current->time));
    bool anyWrite = false;
    // Walks oldest to newest, so writes appear in time order; for each written set inside the
    // visit, sets[i + 1] is the set just before it. The oldest set (i = size - 1) has no
    // predecessor and is skipped even when it was written.
    for (size_t i = sets.size(); i-- > 0;) {
        const SParamHistorySet& after = sets[i];
        if (after.source != PARAM_SOURCE_WRITTEN || !InSpan(after.time, span) || i + 1 >= sets.size())
            continue;
        const QStringList lines = DescribeParamChanges(sets[i + 1].groups, after.groups);
        // The heading goes in once, before the first write found.
        if (!anyWrite)
            html += QStringLiteral("<p>Изменения, записанные за посещение:</p>");
        anyWrite = true;
        html += QStringLiteral("<p><b>Запись %1</b></p><ul>").arg(TimeText(after.time));
        // A write equal to the set before it still gets its entry.
        if (lines.isEmpty())
            html += QStringLiteral("<li>значения не изменились</li>");
        for (const QString& line : lines)
            html += QStringLiteral("<li>%1</li>").arg(Esc(line));
        html += QStringLiteral("</ul>");
    }
    if (!anyWrite)
        html += QStringLiteral("<p>За посещение настройки не записывались.</p>");
    return true;
}

// Running figures for one series. The sentinels make the first value both min and max, and count 0
// means they were never set.
struct SSeriesSummary
{
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    double sum = 0;
    int count = 0;
};

bool AppendArchive(QString& html, SVisitReport& report, CPrgSQLiteDBDKS& db, const _PARAM_IO_DEVICE& dev,
                   const SVisitSpan& span)
{
    html += QStringLiteral("<h3>Архив за %1 суток</h3>").arg(kVisitArchiveDays);
    QDateTime first;
    QDateTime last;
    // An archive whose first hour lies after the visit holds nothing of it and is treated like no
    // archive at all.
    if (!db.GetArchHRange(dev.type_dev, dev.id_dev, first, last) || first > span.to) {
        html += QStringLiteral("<p>Архив прибора не считан.</p>");
        return true;
    }
    // The window ends at the last stored hour or at the visit's end, whichever is earlier, and
    // reaches kVisitArchiveDays back: a last hour of 10:00 on the visit day gives 10:00 seven days
    // earlier to 10:00.
    const QDateTime end = std::min(last, span.to);
    const QDateTime begin = end.addDays(-kVisitArchiveDays);
    CRZKDataItemArchBlock block;
    // A load failure fails the whole report, unlike an empty archive.
    if (!db.LoadArchH(dev.type_dev, dev.id_dev, begin, end, block))
        return false;
    const auto series = GetArchSeries(dev.type_dev);
    SVisitChart chart;
    chart.resource = QStringLiteral("chart-%1.png").arg(dev.id_dev);
    std::vector<SSeriesSummary> sums(series.size());
    // One chart line per series, at the same index as in series and sums; each series overwrites
    // unit, so the last one's stays.
    for (const SArchSeries& s : series) {
        chart.unit = GetArchFieldUnit(s.field.id);
        chart.lines.push_back({QString::fromUtf16(s.name), s.colour, {}});
    }
    for (const CRZKDataItem& record : block.GetItems()) {
        // x is the record's time in seconds since 1970, as SVisitChartLine points expect.
        const double x = static_cast<double>(record.GetTimeStamp().ToDateTime().toSecsSinceEpoch());
        for (size_t i = 0; i < series.size(); ++i) {
            const auto value = ArchSeriesValue(series[i].field, record);
            // A record without a value for this series adds no point and does not count toward its
            // summary.
            if (!value)
                continue;
            chart.lines[i].points.emplace_back(x, *value);
            SSeriesSummary& sum = sums[i];
            sum.min = std::min(sum.min, *value);
            sum.max = std::max(sum.max, *value);
            sum.sum += *value;
            ++sum.count;
        }
    }
    // Points are sorted by time so the drawing can join neighbours and spot gaps, whatever order
    // the block held.
    for (SVisitChartLine& line : chart.lines)
        std::sort(line.points.begin(), line.points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    html += QStringLiteral("<p>С %1 по %2, часов: %3.</p>").arg(TimeText(begin), TimeText(end)).arg(block.GetCount());
    // An empty window gets only the line of dates, and its chart is not added to the report.
    if (block.GetCount() == 0)
        return true;
    html += QStringLiteral("<p><img src=\"%1\" width=\"640\" height=\"240\"></p>").arg(chart.resource);
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>Параметр</th><th>Мин.</th><th>Сред.</th><th>Макс.</th><th>Часов</th></tr>");
    for (size_t i = 0; i < series.size(); ++i) {
        const SSeriesSummary& sum = sums[i];
        const QString name = GetArchColumnTitle(series[i].field.id);
        // A series with no value in the window gets a "no values" row instead of the sentinel
        // figures.
        if (sum.count == 0) {
            html += QStringLiteral("<tr><td>%1</td><td colspan=\"3\">нет значений</td><td>0</td></tr>").arg(Esc(name));
            continue;
        }
        // The average is sum / count: values 20, 21 and 25 give 20.0, 22.0, 25.0 and 3 hours.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(Esc(name), Number(sum.min), Number(sum.sum / sum.count), Number(sum.max))
                    .arg(sum.count);
    }
    html += QStringLiteral("</table>");
    // The chart is kept only when the img tag above was written, so each tag has its image.
    report.charts.push_back(std::move(chart));
    return true;
}

}  // namespace

// Midnight to 23:59:59 of the day, both ends inclusive.
SVisitSpan VisitDay(const QDate& day)
{
    return {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
}

bool BuildVisitReport(CPrgSQLiteDBDKS& db, const std::vector<int>& idDevs, const SVisitSpan& span,
                      SVisitReport& report, QString& error)
{
    CArrayEx<_PARAM_IO_OBJ> objects;
    // The tree is read before report is reset, so on this failure report keeps what it held.
    if (!db.LoadObjTasks(objects)) {
        error = QStringLiteral("Не удалось прочитать приборы из базы данных.");
        return false;
    }
    // From here on, a failure leaves a partial report in report, with error set.
    report = {};
    QString& html = report.html;
    html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Отчёт о посещении</title></head><body>"
                          "<h1>Отчёт о посещении</h1><p>Посещение: с %1 по %2.</p>")
               .arg(TimeText(span.from), TimeText(span.to));
    // Devices are reported in the order of idDevs; the first one that fails stops the report.
    for (const int idDev : idDevs) {
        SDevicePlace place;
        if (!FindDevice(objects, idDev, place)) {
            error = QStringLiteral("Прибор %1 не найден в базе данных.").arg(idDev);
            return false;
        }
        const _PARAM_IO_DEVICE& dev = *place.dev;
        html += QStringLiteral("<h2>%1 № %2</h2>").arg(Esc(GetDevTypeName(dev.type_dev)), Esc(dev.ser_num));
        AppendIdentity(html, place);
        // Settings come before the archive, and the archive is not read when the settings fail.
        if (!AppendSettings(html, db, idDev, span) || !AppendArchive(html, report, db, dev, span)) {
            error = QStringLiteral("Не удалось прочитать данные прибора %1 № %2 из базы данных.")
                        .arg(GetDevTypeName(dev.type_dev), dev.ser_num);
            return false;
        }
    }
    html += QStringLiteral("</body></html>");
    return true;
}

bool ListObjectDevices(CPrgSQLiteDBDKS& db, int idObj, std::vector<int>& idDevs, QString& error)
{
    CArrayEx<_PARAM_IO_OBJ> objects;
    if (!db.LoadObjTasks(objects)) {
        error = QStringLiteral("Не удалось прочитать приборы из базы данных.");
        return false;
    }
    idDevs.clear();
    // Collects every device of each object whose id_obj_ctrl matches.
    for (const _PARAM_IO_OBJ& obj : objects)
        if (obj.id_obj_ctrl == idObj)
            for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
                for (const _PARAM_IO_DEVICE& dev : group.devices)
                    idDevs.push_back(dev.id_dev);
    // An unknown object and an object without devices both end here with the same message.
    if (idDevs.empty()) {
        error = QStringLiteral("У объекта %1 нет приборов.").arg(idObj);
        return false;
    }
    return true;
}
