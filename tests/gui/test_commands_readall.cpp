// "Считать всё" from the ribbon: the progress window with a row per network, the summary,
// the tree's icons and what lands in the database; on the whole database and on a selected
// network.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgboxreport.h"
#include "dialogs/dlgreadall.h"
#include "operations/devicecommands.h"
#include "shell/objctrlview_frame.h"
#include "tree/objctrlview.h"

#include <QTableWidget>
#include <QTcpServer>
#include <QTreeWidget>

#include <map>

namespace {

// Asks the system for a free local port and closes it again, so connecting there finds no listener
// and the network gets no link.
uint16_t ClosedTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = server.serverPort();
    server.close();
    return port;
}

// One object holds two networks. The dead one has a device that cannot be reached, and the live
// one a faulty device (F10001, err set) and a good one.
class ReadAllCommand : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(1, 1, "F10001"));
        config.devices.push_back(SimOnTcp::Device(2, 2, "G20002"));
        StartSim(config);
        ASSERT_TRUE(sim->sim.SetField(1, "err", 0x0101));
        CMainFrame& main = MakeFrameWithDb();
        const int obj = AddObject(QStringLiteral("Котельная 1"));
        dead = AddTcpNetwork(obj, QStringLiteral("Сеть без связи"), ClosedTcpPort());
        live = AddTcpNetwork(obj, QStringLiteral("Сеть 2"), sim->sim.TcpPort());
        unreachable = AddDevice(dead, QStringLiteral("X90009"), 3, 5);
        faulty = AddDevice(live, QStringLiteral("F10001"), 1, 1);
        good = AddDevice(live, QStringLiteral("G20002"), 2, 2);
        main.SetDeviceCount(3);
        // The report is accepted without showing and its text kept. The progress window runs for
        // real, and its title and the name and status columns of each network row are recorded
        // after it ends. Any other dialog returns 0 unshown.
        main.DialogRunner().SetHook([this](QDialog& dlg) {
            if (auto* r = dynamic_cast<CDlgBoxReport*>(&dlg)) {
                captions << dlg.windowTitle();
                report = r->GetReportText();
                return int(QDialog::Accepted);
            }
            if (auto* progress = dynamic_cast<CDlgReadAll*>(&dlg)) {
                const int code = progress->exec();
                captions << progress->windowTitle();
                const QTableWidget* table = progress->NetworkTable();
                for (int row = 0; table && row < table->rowCount(); ++row)
                    rows << table->item(row, 0)->text() + u'|' + table->item(row, 2)->text();
                return code;
            }
            return 0;
        });
    }

    // If a device reports more than once, its last state wins.
    std::map<int, bool> States() const
    {
        std::map<int, bool> byId;
        for (const SState& s : states)
            byId[s.idDev] = s.normal;
        return byId;
    }

    int dead = 0, live = 0, unreachable = 0, faulty = 0, good = 0;
    QStringList captions;
    QStringList rows;
    QString report;
};

}  // namespace

TEST_F(ReadAllCommand, WholeDatabaseShowsRowsSummaryAndIcons)
{
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ALL));
    EXPECT_TRUE(boxes.empty());
    // Both the progress window and the report carry the command's name as title.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Считать всё"), QStringLiteral("Считать всё")}));
    // One row per network in the tree's order, each finished.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Сеть без связи|Завершено"), QStringLiteral("Сеть 2|Завершено")}));

    const std::map<int, bool> byId = States();
    ASSERT_EQ(byId.size(), 3u);
    EXPECT_FALSE(byId.at(unreachable));
    EXPECT_FALSE(byId.at(faulty));
    EXPECT_TRUE(byId.at(good));

    // The report marks the dead network as unreachable, finishes both reads and lists a device as
    // not read.
    EXPECT_TRUE(report.contains(QStringLiteral("│ Не доступна     │")));
    EXPECT_EQ(report.count(QStringLiteral("выполнено")), 2);
    EXPECT_TRUE(report.contains(QStringLiteral("не считан")));

    // The readings landed as the single reads store them.
    CPrgSQLiteDBDKS& db = frame->Database();
    EXPECT_TRUE(GetStoredArchLast(db, 2, good).has_value());
    // A faulty device is still read and stored; only the unreachable one has nothing.
    EXPECT_TRUE(GetStoredArchLast(db, 1, faulty).has_value());
    EXPECT_FALSE(GetStoredArchLast(db, 3, unreachable).has_value());
}

TEST_F(ReadAllCommand, SelectedNetworkReadsOnlyItsDevices)
{
    CObjCtrlView* view = FindObjCtrlView(*frame);
    ASSERT_NE(view, nullptr);
    // The tree is loaded so that the network can be found and selected before the command runs.
    view->LoadTree();
    auto* tree = view->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // Networks sit under their object, so the search must be recursive to reach them.
    const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Сеть 2"), Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found.first());

    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ALL));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Сеть 2|Завершено")}));
    const std::map<int, bool> byId = States();
    EXPECT_EQ(byId.size(), 2u);
    // Only the selected network's two devices report, and the dead network is left out of the
    // report.
    EXPECT_FALSE(byId.count(unreachable));
    EXPECT_FALSE(report.contains(QStringLiteral("Сеть без связи")));
}
