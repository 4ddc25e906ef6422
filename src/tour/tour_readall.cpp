// Pictures of "Считать всё": its progress window mid-run and its summary.
#include "dialogs/dlgboxreport.h"
#include "device/modeltable.h"
#include "dialogs/dlgreadall.h"
#include "operations/readallreport.h"
#include "shell/mainframe.h"
#include "tour/tour.h"
#include "tour/tour_steps.h"

#include <QCoreApplication>

namespace {

// Two objects, three networks: what a boiler house with a COM line, a modem and a converter
// looks like in the tree.
CArrayEx<_PARAM_IO_OBJ> TourObjects()
{
    // Network 0 goes to object 0, and networks 1 and 2 both go to object 1, which makes the two
    // objects and three networks.
    CArrayEx<_PARAM_IO_OBJ> objects(2);
    objects[0].name = QStringLiteral("Котельная №1");
    objects[1].name = QStringLiteral("ЦТП-4");
    const char* names[] = {"Сеть COM1", "Сеть модем", "Преобразователь TCP"};
    // idDev runs from 1 to 6 across all networks, two devices per network. Each device's text is
    // 100200 plus its id, so device 3 gets 100203.
    int idDev = 1;
    for (int n = 0; n < 3; ++n) {
        _PARAM_IO_NET_DEVICE_GROUP group;
        group.net.name = QString::fromUtf8(names[n]);
        group.net.id_net_dev = n + 1;
        for (int a = 1; a <= 2; ++a) {
            // Each device gets a as its first value. Its second value is a too, except on the
            // third network, where it is 5. So device 2 on network 0 has type 2, which matches
            // GetDevTypeName(2) with 100202 below.
            group.devices.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(n == 2 ? 5 : a),
                                     QStringLiteral("%1").arg(100200 + idDev), idDev});
            ++idDev;
        }
        objects[n == 0 ? 0 : 1].networks.push_back(group);
    }
    return objects;
}

}  // namespace

void AddReadAllTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("read all"), [](CTourContext& tour) {
                         CMainFrame& frame = tour.Frame();
                         const CArrayEx<_PARAM_IO_OBJ> objects = TourObjects();
                         {
                             // The dialog lives in its own block, so it is destroyed before the
                             // summary window is built.
                             CDlgReadAll dlg(objects, QString(), &frame.MessageSink(), &frame);
                             // Automatic start is turned off before show, and the progress below
                             // is then set by hand.
                             dlg.SetAutoStart(false);
                             dlg.show();
                             dlg.SetOperationText(QStringLiteral("Считать всё"));
                             dlg.ShowProgress(true);
                             // The range 0 to 6 matches the six devices, so position 3 shows the
                             // run halfway through.
                             dlg.SetProgressRange(0, 6);
                             dlg.SetProgressPos(3);
                             // Network 0 shows device 100202 and network 1 shows device 100203,
                             // each with its own text. The third network is marked finished, so
                             // the picture shows all three network states at once.
                             dlg.OnNetworkProgress(0, {GetDevTypeName(2) + QStringLiteral(" № 100202"),
                                                       QStringLiteral("Чтение часовых архивов"), 24, 0});
                             dlg.OnNetworkProgress(1, {GetDevTypeName(1) + QStringLiteral(" № 100203"),
                                                       QStringLiteral("Чтение параметров прибора"), 48, 1});
                             dlg.OnNetworkFinished(2);
                             // Pending events are processed so the updates above are painted
                             // before the picture is taken.
                             QCoreApplication::processEvents();
                             tour.Snap(&dlg, QStringLiteral("dialogs-read-all"));
                             dlg.close();
                         }
                         // nets is keyed by the same ids 1 to 3 given in TourObjects, and the
                         // third one carries a rejection message. devs holds only ids 1 to 4, so
                         // devices 5 and 6 have no entry in the summary input.
                         CReadAllNetMap nets{{1, {1, QString()}}, {2, {1, QString()}},
                                             {3, {0, QStringLiteral("Соединение с 10.0.0.7:4001 отклонено.")}}};
                         CReadAllDevMap devs;
                         devs[1] = {true, QString(), 24, true, false, 12};
                         devs[2] = {true, QString(), 24, true, true, -3725};
                         devs[3] = {true, QString(), 48, true, false, 0};
                         devs[4] = {false, QStringLiteral("Прибор не отвечает."), 0, true, false, std::nullopt};
                         CDlgBoxReport report(QStringLiteral("Считать всё"),
                                              BuildReadAllReportLines(objects, nets, devs),
                                              QStringLiteral("Считать всё.txt"), &frame.MessageSink(), &frame);
                         report.show();
                         tour.Snap(&report, QStringLiteral("dialogs-read-all-summary"));
                         report.close();
                     }});
}
