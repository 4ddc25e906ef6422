#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QString>

#include <vector>

class CPrgSQLiteDBDKS;

// The visit report: what an engineer leaves behind after a visit to a site, built from what the
// database holds of the visited devices.

// The visit: from `from` to `to` (local times, both inclusive).
struct SVisitSpan
{
    QDateTime from;
    QDateTime to;
};

// The whole of a calendar day.
SVisitSpan VisitDay(const QDate& day);

// One line of a device's archive chart: points are (seconds since 1970, value).
struct SVisitChartLine
{
    QString name;
    QColor colour;
    std::vector<QPointF> points;
};

// A device's archive chart; the report's text shows it as the image named `resource`.
struct SVisitChart
{
    QString resource;  // "chart-<device id>.png"
    QString unit;
    std::vector<SVisitChartLine> lines;
};

struct SVisitReport
{
    QString html;
    std::vector<SVisitChart> charts;
};

// Days of archive the report shows, ending with the last stored hour within the visit.
constexpr int kVisitArchiveDays = 7;

// The report of the given devices (in that order). False, with the reason in `error`, when a
// device is not in the tree or the database cannot be read.
bool BuildVisitReport(CPrgSQLiteDBDKS& db, const std::vector<int>& idDevs, const SVisitSpan& span,
                      SVisitReport& report, QString& error);

// The devices of an object in tree order; false when the object is not there or has none.
bool ListObjectDevices(CPrgSQLiteDBDKS& db, int idObj, std::vector<int>& idDevs, QString& error);
