// Tour pictures of the operation windows, the date and time input, the status report and
// the export windows.
#include "commands/exporttemplates.h"
#include "device/archring.h"
#include "dialogs/dlgcheckstatdev.h"
#include "dialogs/dlgctrlflap.h"
#include "dialogs/dlgdatetimeinput.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "dialogs/dlgrdwrparam.h"
#include "dialogs/dlgreadarchh.h"
#include "dialogs/dlgreadcurval.h"
#include "dialogs/dlgreportstatdev.h"
#include "dialogs/dlgservop.h"
#include "operations/deviceoperation.h"
#include "operations/servop.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_steps.h"

#include <QDate>
#include <QSettings>

namespace {

// What a window shows in the middle of its run.
struct SMidRun
{
    QString opText;
    QString detail;
    int progressMax = 0;  // 0: the detail text instead of the bar
    int progressPos = 0;
};

// Shows an operation window without its worker, with the texts of a moment of its run.
void SnapMidRun(CTourContext& tour, CDlgDoCurOpBase& dlg, const SMidRun& state, const QString& name)
{
    // Turned off before show so the operation never runs and the texts set next stay on screen for
    // the picture.
    dlg.SetAutoStart(false);
    dlg.show();
    dlg.SetOperationText(state.opText);
    dlg.SetDetailText(state.detail);
    // The status check step passes 7 and 3, so its bar stands at 3 of 7; the other windows keep 0
    // and show the detail text instead.
    if (state.progressMax > 0) {
        dlg.ShowProgress(true);
        dlg.SetProgressRange(0, state.progressMax);
        dlg.SetProgressPos(state.progressPos);
    }
    tour.Snap(&dlg, name);
    dlg.close();
}

// Only the model is set; every other field of the task keeps its default value.
CParamTaskIO TourTask(int typeDev)
{
    CParamTaskIO task;
    task.type_dev = uint8_t(typeDev);
    return task;
}

// The status check over the tour's database, or over one network of an unknown kind when no
// database is open; both end on their own.
void SnapStatusReport(CTourContext& tour)
{
    CMainFrame& frame = tour.Frame();
    CArrayEx<_PARAM_IO_OBJ> objects;
    // Falls back to one invented object with one network and one device when no database is open,
    // the load fails or the database holds no objects.
    if (!frame.IsDbOpen() || !frame.Database().LoadObjTasks(objects) || objects.empty()) {
        objects.resize(1);
        objects[0].name = QStringLiteral("Котельная");
        objects[0].networks.resize(1);
        objects[0].networks[0].net.name = QStringLiteral("Сеть 1");
        objects[0].networks[0].net.id_net_dev = 1;
        objects[0].networks[0].devices.push_back({1, 2, QStringLiteral("1234"), 1});
    }
    CDlgCheckStatDev check(objects, &frame.MessageSink(), &frame);
    // The check really runs; only a result of 1 from exec leads on to the report, which is built
    // from the check's network and device results.
    check.SetEndPause(0);
    if (check.exec() != 1)
        return;
    // The report is only shown, never run modally, so it can be snapped and closed at once.
    CDlgReportStatDev report(objects, check.GetNetResults(), check.GetDevResults(), &frame.MessageSink(), &frame);
    report.show();
    tour.Snap(&report, QStringLiteral("dialogs-status-report"));
    report.close();
}

}  // namespace

// Registers five steps; RunTour runs them in the order pushed, once per look.
void AddDialogTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("operation windows mid-run"), [](CTourContext& tour) {
                         CMainFrame& frame = tour.Frame();
                         // One message sink and one model 2 task serve every window of this step.
                         IMessageSink* sink = &frame.MessageSink();
                         const CParamTaskIO task = TourTask(2);
                         {
                             CDlgReadCurVal dlg(task, sink, &frame);
                             SnapMidRun(tour, dlg, {QStringLiteral("Чтение текущих данных"), {}}, QStringLiteral("dialogs-read-current"));
                         }
                         {
                             CDlgReadArchH dlg(task, 0, 96, sink, &frame);
                             SnapMidRun(tour, dlg, {ArchProgressText(14000, 24, 72), QStringLiteral("с 120 по 117")},
                                        QStringLiteral("dialogs-read-archive"));
                         }
                         {
                             // An empty group set here and one with group B marked below give the
                             // read and the write pictures of the same window.
                             CDlgRdWrParam dlg(task, {}, sink, &frame);
                             SnapMidRun(tour, dlg, {QStringLiteral("Чтение параметров системы A"), {}},
                                        QStringLiteral("dialogs-read-params"));
                         }
                         {
                             SParamGroupSet toWrite;
                             toWrite.type_dev = 2;
                             toWrite.marks[PARAM_GROUP_SYS_B] = true;
                             // Model 2, the same model as the task.
                             CDlgRdWrParam dlg(task, toWrite, sink, &frame);
                             SnapMidRun(tour, dlg, {QStringLiteral("Запись параметров системы B"), {}},
                                        QStringLiteral("dialogs-write-params"));
                         }
                         // Each service code is paired with the text its window shows in the
                         // picture.
                         const std::pair<int, const char*> service[] = {
                             {CServOp::OP_TIME_SYNC, "Чтение текущего времени прибора"},
                             {CServOp::OP_TIME_SET, "Установка даты и времени"},
                             {CServOp::OP_MOVE_FLAP, "Установка для движения клапана вверх"},
                         };
                         for (const auto& [code, text] : service) {
                             CDlgServOp dlg(task, code, sink, &frame);
                             // Each service code gets its own file, named after the code's number.
                             SnapMidRun(tour, dlg, {QString::fromUtf8(text), {}}, QStringLiteral("dialogs-service-%1").arg(code));
                         }
                         {
                             // The status check gets an empty object list, since here it is only
                             // shown and never run.
                             CArrayEx<_PARAM_IO_OBJ> none;
                             CDlgCheckStatDev dlg(none, sink, &frame);
                             SnapMidRun(tour, dlg, {QStringLiteral("Чтение состояния прибора"), {}, 7, 3},
                                        QStringLiteral("dialogs-status-check"));
                         }
                     }});
    steps.push_back({QStringLiteral("date and time input"), [](CTourContext& tour) {
                         // Shown without exec, so the step does not wait for input.
                         CDlgDateTimeInput dlg(&tour.Frame());
                         dlg.show();
                         tour.Snap(&dlg, QStringLiteral("dialogs-datetime"));
                         dlg.close();
                     }});
    steps.push_back({QStringLiteral("valve control"), [](CTourContext& tour) {
                         const CParamTaskIO task = TourTask(4);
                         CDlgCtrlFlap dlg(task, 4, 12.5, nullptr, nullptr, &tour.Frame());
                         dlg.show();
                         tour.Snap(&dlg, QStringLiteral("dialogs-valve"));
                         dlg.close();
                     }});
    steps.push_back({QStringLiteral("status report"), [](CTourContext& tour) { SnapStatusReport(tour); }});
    steps.push_back({QStringLiteral("export windows"), [](CTourContext& tour) {
                         CMainFrame& frame = tour.Frame();
                         QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
                         // The proposed file name depends on the output folder, the object name
                         // and today's date, so this picture changes from day to day.
                         const QString name = ProposeExportFileName(frame.OutputFolder(), QStringLiteral("Котельная 1"),
                                                                    QDate::currentDate());
                         // The settings object reads the stored application settings, so earlier
                         // choices may show in the picture.
                         CDlgExportParam dlg(settings, 2, true, ExportTemplatesFolder(frame.TemplatesFolder()), name, &frame);
                         dlg.show();
                         tour.Snap(&dlg, QStringLiteral("dialogs-export"));
                         dlg.close();

                         CDlgExportProgress progress(&frame);
                         progress.show();
                         // Prompt, range and position are set by hand to show a run 40 percent
                         // done.
                         progress.OnPrompt(QStringLiteral("\nЗапись значений..."));
                         progress.OnRange(0, 100);
                         progress.OnPos(40);
                         tour.Snap(&progress, QStringLiteral("dialogs-export-progress"));
                         progress.hide();
                     }});
}
