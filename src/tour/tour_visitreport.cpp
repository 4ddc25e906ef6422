// Tour pictures of the visit report: its window, and the first page of a report of a demo device
// of model 1 after a week of archive was read and its settings were read and written.
#include "dialogs/dlgvisitreport.h"
#include "operations/paramhistory.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readresults.h"
#include "report/visitreport.h"
#include "report/visitreportfile.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_devices.h"
#include "tour/tour_steps.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kModel = 1;

// Reads the week before the last whole hour and the settings, and keeps them as a visit would;
// the settings are kept once more as written with the loop's mode changed.
bool ReadWeekAndSettings(CPrgSQLiteDBDKS& db, int idDev)
{
    // The second look finds what the first one kept.
    std::vector<SParamHistorySet> history;
    if (LoadParamHistory(db, idDev, history)
        && std::any_of(history.begin(), history.end(), [](const SParamHistorySet& s) { return s.source == PARAM_SOURCE_WRITTEN; }))
        return true;
    const int64_t lastHour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600 - 3600;
    bool stored = RunTourOperation<CReadArchHOp>(
        db, idDev,
        [&](const CReadArchHOp& op, COperationFrame& frame) {
            const SArchReadResult result = BuildArchReadResult(kModel, frame.ReceivedData(), op.GetRecordsRead());
            if (result.outcome == EArchReadOutcome::Block)
                StoreArchBlock(db, idDev, result.block);
        },
        lastHour, uint16_t(kVisitArchiveDays * 24));
    return stored && RunTourOperation<CRdWrParamOp>(db, idDev, [&](const CRdWrParamOp& op, COperationFrame&) {
               SParamGroupSet written = op.GetGroups();
               QByteArray& loop = written.groups[PARAM_GROUP_CONT];
               if (loop.size() > 3)
                   loop[3] = char(loop[3] == 3 ? 1 : 3);
               StoreParamWrite(db, idDev, op.GetGroups(), op.GetReadTime() - 600, written, op.GetReadTime());
           });
}

// The first page of the report as the PDF lays it out, on white paper.
QPixmap FirstPage(const SVisitReport& report)
{
    const QSizeF page(794, 1123);  // A4 at 96 dots per inch
    QTextDocument document;
    document.setDocumentMargin(48);
    document.setPageSize(page);
    FillVisitDocument(report, document);
    QImage image(page.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Black ink on the paper under either look, as the PDF prints it.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(QPointF(0, 0), page);
    document.documentLayout()->draw(&painter, context);
    painter.end();
    return QPixmap::fromImage(image.scaledToWidth(620, Qt::SmoothTransformation));
}

}  // namespace

void AddVisitReportTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("visit report"), [](CTourContext& tour) {
                         CPrgSQLiteDBDKS& db = tour.Frame().Database();
                         const std::map<int, int> devices = TourDevicesByModel(db);
                         const auto it = devices.find(kModel);
                         if (it == devices.end() || !ReadWeekAndSettings(db, it->second))
                             return;
                         const QDate today = QDate::currentDate();
                         CDlgVisitReport dlg(QStringLiteral("Котельная №1"), VisitDay(today),
                                             QStringLiteral("/home/engineer/Отчёт о посещении Котельная №1 %1.pdf")
                                                 .arg(today.toString(QStringLiteral("yyyy-MM-dd"))),
                                             &tour.Frame());
                         dlg.show();
                         tour.Snap(&dlg, QStringLiteral("visit-report-dialog"));

                         SVisitReport report;
                         QString error;
                         if (!BuildVisitReport(db, {it->second}, VisitDay(today), report, error))
                             return;
                         QLabel page(&tour.Frame(), Qt::Window);
                         page.setWindowTitle(QStringLiteral("Отчёт о посещении"));
                         page.setPixmap(FirstPage(report));
                         page.resize(page.pixmap().size());
                         page.show();
                         tour.Snap(&page, QStringLiteral("visit-report-page"));
                     }});
}
