// "Отчёт о посещении" on the real main window: from the device window's ribbon after an archive
// read against the simulator, and from the tree's object menu for every device of the object.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgvisitreport.h"
#include "shell/objctrlview_frame.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>

namespace {

// Runs pdftotext with -layout, writing the text to standard output; if it runs over 60 s or exits
// non-zero the result is empty, so the contains checks below fail instead of the test crashing.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The hook installed by AnswerWith counts how many times the report dialog was opened.
class VisitReportCommands : public CommandsFixture
{
protected:
    // The report window is answered with `path` and "Создать"; the subject it named is kept.
    void AnswerWith(const QString& path)
    {
        // Dialogs other than the report run normally. The report dialog gets the path and a click
        // on its OK button, and its result goes back to the command.
        frame->DialogRunner().SetHook([this, path](QDialog& dlg) {
            auto* report = qobject_cast<CDlgVisitReport*>(&dlg);
            if (!report)
                return dlg.exec();
            ++asked;
            report->SetPath(path);
            report->OkButton()->click();
            return report->result();
        });
    }

    int asked = 0;
};

TEST_F(VisitReportCommands, FromTheDeviceWindowAfterAnArchiveRead)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(1, 1, "V10001"));
    StartSim(std::move(config));
    MakeFrameWithDb();
    const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
    const int dev = AddDevice(net, QStringLiteral("V10001"), 1, 1);
    // The window title names the device as the tree does; a null window stops the test before the
    // commands are triggered.
    ASSERT_NE(OpenDocument(1, dev, QStringLiteral("RZK-04M-03 001 № V10001")), nullptr);
    // The archive is read first, so the report carries the archive and not the note that it was
    // not read.
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));

    const QString pdf = PathIn(QStringLiteral("visit.pdf"));
    AnswerWith(pdf);
    ASSERT_TRUE(Trigger(ID_BUTTON_VISIT_REPORT));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Отчёт о посещении сохранён:"))) << boxes[0].text.toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("V10001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Архив за 7 суток"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Архив прибора не считан."))) << text.toStdString();
    // An HTML file with the same base name is written next to the PDF.
    EXPECT_TRUE(QFile::exists(PathIn(QStringLiteral("visit.html"))));
}

TEST_F(VisitReportCommands, FromTheTreeForEveryDeviceOfAnObject)
{
    // The report reads only the database: no device is asked.
    MakeFrameWithDb();
    const int obj = AddObject(QStringLiteral("Котельная"));
    // Port 10001 has no simulator behind it, so any device request would fail.
    const int net = AddTcpNetwork(obj, QStringLiteral("Сеть"), 10001);
    AddDevice(net, QStringLiteral("W10001"), 1, 1);
    AddDevice(net, QStringLiteral("W30002"), 3, 2);
    CObjCtrlView* pane = FindObjCtrlView(*frame);
    ASSERT_NE(pane, nullptr);
    pane->LoadTree();
    QAction* report = pane->Action(ID_OBJ_VISIT_REPORT);
    // The first child of the object is its network; the action is disabled there and enabled only
    // on the object itself.
    pane->Tree()->setCurrentItem(pane->Tree()->topLevelItem(0)->child(0));  // the network: no report
    EXPECT_FALSE(report->isEnabled());
    pane->Tree()->setCurrentItem(pane->Tree()->topLevelItem(0));
    ASSERT_TRUE(report->isEnabled());

    const QString pdf = PathIn(QStringLiteral("object.pdf"));
    AnswerWith(pdf);
    report->trigger();
    EXPECT_EQ(asked, 1);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("W10001")) && text.contains(QStringLiteral("W30002"))) << text.toStdString();
    // Neither device's archive was read into the database, so the report carries the not-read
    // note.
    EXPECT_TRUE(text.contains(QStringLiteral("Архив прибора не считан."))) << text.toStdString();
}

}  // namespace
