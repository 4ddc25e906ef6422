// The archive read, the parameter write and the export on the real main window against the
// simulator, each started as the ribbon starts it.
#include "commands_fixture.h"

#include "../export/xlsxtesttools.h"

#include "commands/commandids.h"
#include "dialogs/dlgconfirmwrite.h"
#include "dialogs/dlgexportparam.h"
#include "documents/dksrzkviewbase.h"
#include "documents/parampage.h"
#include "shell/journalpane.h"
#include "shell/outputwnd.h"
#include "documents/paramview.h"
#include "widgets/editreal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using namespace OpDlgTest;

namespace {

// Builds a simulator configuration that holds exactly one device, with the given model, bus
// address and serial.
dkssim::SSimConfig OneDevice(int model, int address, const char* serial)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(model, address, serial));
    return config;
}

} // namespace

class DeviceWindowCommands : public CommandsFixture
{
protected:
    // The order matters: the simulator starts first so that its TCP port is known when the network
    // is added, then the main window opens on a fresh database, and the object, the network, the
    // device and its window follow. The window's title, "Котельная 1", is what the export test
    // later expects as the sheet name.
    CDKSRZKDocBase* Open(int model, int address, const QString& serial)
    {
        StartSim(OneDevice(model, address, serial.toLatin1().constData()));
        MakeFrameWithDb();
        const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        return OpenDocument(model, AddDevice(net, serial, model, address), QStringLiteral("Котельная 1"));
    }
    // The active view of the main window, which in these tests is the single device window that
    // Open made.
    CDKSRZKViewBase* View() { return frame->ActiveView(); }
};

TEST_F(DeviceWindowCommands, ReadByPageReadsTheArchiveIntoItsPageAndEnablesTheExport)
{
    CDKSRZKDocBase* doc = Open(2, 3, QStringLiteral("A20003"));
    ASSERT_NE(View(), nullptr);
    // Export stays disabled until an archive has been read.
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE_CUR)->isEnabled());
    View()->SetActivePage(1);
    QDateTime start;
    int hours = 0;
    // The range is read here only so that a failed check at the next assertion can show it.
    View()->GetArchRange(start, hours);
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    ASSERT_TRUE(doc->IsArchPresent()) << start.toString().toStdString() << " " << hours << " sim " << sim->sim.SimNow();
    // Two days of hourly records: 2 × 24 = 48.
    EXPECT_EQ(doc->GetArchH().GetCount(), 48u) << "the simulator holds two days";
    EXPECT_EQ(View()->GetActivePage(), 1);
    // Command states are refreshed explicitly before each check of an action's enabled state, so
    // the check sees the current page and data.
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(ID_FILE_SAVE_CUR)->isEnabled());
    View()->SetActivePage(0);
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE_CUR)->isEnabled()) << "export only from the archive page";
}

TEST_F(DeviceWindowCommands, ArchiveReadCancelledStoresNothingAndKeepsThePage)
{
    CDKSRZKDocBase* doc = Open(3, 4, QStringLiteral("A30004"));
    View()->SetActivePage(2);
    frame->DialogRunner().SetHook([](QDialog& dlg) {
        dlg.show();
        // Being queued, the reject arrives from inside the event loop that exec starts, so the
        // dialog closes as if the user pressed Cancel.
        QMetaObject::invokeMethod(&dlg, "reject", Qt::QueuedConnection);
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));
    EXPECT_FALSE(doc->IsArchPresent());
    EXPECT_EQ(View()->GetActivePage(), 2);
    CPrgSQLiteDBDKS& db = frame->Database();
    QDateTime first;
    QDateTime last;
    // GetArchHRange returns false when no archive row exists for this model and device.
    EXPECT_FALSE(db.GetArchHRange(3, doc->GetIdDev(), first, last)) << "no archive row stored";
}

TEST_F(DeviceWindowCommands, WritingAnEditOfSystemBSendsOnlyThatGroupAndClearsTheFlags)
{
    CDKSRZKDocBase* doc = Open(4, 5, QStringLiteral("A40005"));
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_PARAM));
    ASSERT_EQ(View()->GetActivePage(), 2);
    CDKSRZKFormViewParam* page = View()->ParamPage();
    ASSERT_NE(page, nullptr);

    // Write with nothing changed: no dialog, nothing on the wire.
    const unsigned before = sim->sim.RequestCount();
    // With no edits the write action is disabled, and calling the handler directly must still send
    // nothing, as the unchanged request count shows.
    EXPECT_FALSE(frame->Action(ID_BUTTON_WRITE_CUR)->isEnabled());
    commands->OnWriteParam();
    EXPECT_EQ(sim->sim.RequestCount(), before);

    // One number of system B changed.
    CParamPage* loopB = page->SystemPage(1, QStringLiteral("Контур"));
    ASSERT_NE(loopB, nullptr);
    QList<CEditReal*> edits = loopB->findChildren<CEditReal*>();
    ASSERT_FALSE(edits.isEmpty());
    CEditReal* edit = nullptr;
    // Takes the first edit that can take one more step without passing its maximum, so StepUp
    // really changes the value. For example, a value of 10 with a step of 1 and a maximum of 10 is
    // skipped.
    for (CEditReal* e : edits)
        if (e->isEnabled() && e->IsValid() && e->GetRealValue() + e->Step() <= e->Maximum()) {
            edit = e;
            break;
        }
    ASSERT_NE(edit, nullptr);
    // The last outer tab is made current before the edit, as a user shows a page before typing on
    // it.
    page->OuterSheet()->setCurrentIndex(page->OuterSheet()->count() - 1);
    edit->StepUp();
    // The change flag is set through the event loop, so the test spins for up to 5000 ms until it
    // appears.
    ASSERT_TRUE(SpinUntil([&] { return page->HasChanges(); }, 5000));
    EXPECT_TRUE(page->IsGroupChanged(PARAM_GROUP_SYS_B));
    EXPECT_FALSE(page->IsGroupChanged(PARAM_GROUP_SYS_A));
    frame->UpdateCommandStates();
    // The confirmation is answered "Записать".
    frame->DialogRunner().SetHook([](QDialog& dlg) {
        if (auto* confirm = qobject_cast<CDlgConfirmWrite*>(&dlg)) {
            confirm->WriteButton()->click();
            return confirm->result();
        }
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_FALSE(page->HasChanges()) << "the refresh after the write clears the flags";
    EXPECT_TRUE(doc->IsParamPresent());
}

TEST_F(DeviceWindowCommands, ExportIntoTheShippedTemplateReadsBackAndARefusedTemplateSaysWhy)
{
    CDKSRZKDocBase* doc = Open(2, 3, QStringLiteral("A20003"));
    // The templates the build writes (the program itself finds them relative to its file).
    frame->SetTemplatesFolder(QStringLiteral(DKS_TEST_TEMPLATES_DIR));
    View()->SetActivePage(1);
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));
    ASSERT_TRUE(doc->IsArchPresent());
    frame->UpdateCommandStates();

    const QString out = PathIn(QStringLiteral("Котельная_1.xlsx"));
    // The desktop's opener ends with a failure status, as xdg-open does without a program for the file.
    const QString opener = PathIn(QStringLiteral("opener.sh"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script exits with status 3, so the opener reports failure and the program must show
        // a message naming the file.
        script.write("#!/bin/sh\nexit 3\n");
    }
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    commands->SetFileOpener(DesktopFileOpener(commands, opener));
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        auto* exp = dynamic_cast<CDlgExportParam*>(&dlg);
        if (!exp)
            return dlg.exec();
        EXPECT_GT(exp->ReportList()->count(), 0);
        exp->FileNameEdit()->setText(out);
        exp->OpenAfterSaveBox()->setChecked(true);
        exp->accept();
        return int(exp->result());
    });
    ASSERT_TRUE(Trigger(ID_FILE_SAVE_CUR));
    ASSERT_TRUE(QFile::exists(out));
    // The opener's failure is reported after the process ends, so the test spins until a message
    // box appears.
    ASSERT_TRUE(OpDlgTest::SpinUntil([&] { return !boxes.empty(); })) << "the opener's failure is told";
    ASSERT_EQ(boxes.size(), 1u) << "the opener failed";
    EXPECT_EQ(boxes[0].text, QStringLiteral("Ошибка открытия файла :\n\"%1\"").arg(out));
    const QJsonObject book = XlsxTest::ReadWorkbook(out);
    // The first sheet of the written workbook carries the document's title.
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Котельная 1"));
    // The export ends with its log line naming the file.
    const CJournalPane* journal = frame->OutputWnd()->Journal();
    ASSERT_GT(journal->count(), 0);
    // The double spaces are part of the journal's exact text.
    EXPECT_TRUE(journal->item(journal->count() - 1)->text().contains(QStringLiteral("Экспорт архива  выполнено")));
    EXPECT_TRUE(journal->item(journal->count() - 1)->text().endsWith(QStringLiteral("  файл ") + out));

    // A template without binding names is refused and leaves no file.
    boxes.clear();
    const QString dir = PathIn(QStringLiteral("tmpl"));
    QDir().mkpath(dir);
    QFile list(dir + QStringLiteral("/list.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The template folder's list holds one entry, separated by '|', that refers to the workbook
    // written next.
    list.write("RZK-05M|bare|xlsx|xlsx|Пустой\n");
    list.close();
    QProcess py;
    // openpyxl saves an empty workbook, which has no binding names, so the export must refuse it.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys\nfrom openpyxl import Workbook\nWorkbook().save(sys.argv[1])"),
              dir + QStringLiteral("/bare.xlsx")});
    // The test waits up to 60 s for the script and requires exit code 0.
    ASSERT_TRUE(py.waitForFinished(60000) && py.exitCode() == 0);
    frame->SetTemplatesFolder(dir);
    const QString refused = PathIn(QStringLiteral("refused.xlsx"));
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        auto* exp = dynamic_cast<CDlgExportParam*>(&dlg);
        if (!exp)
            return dlg.exec();
        exp->FileNameEdit()->setText(refused);
        exp->OpenAfterSaveBox()->setChecked(false);
        exp->accept();
        return int(exp->result());
    });
    ASSERT_TRUE(Trigger(ID_FILE_SAVE_CUR));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("В шаблоне не найдены имена привязки.\nЭкспорт данных осуществить нельзя."));
    // A refused export leaves no file behind, and its reason is the last line in the journal.
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_TRUE(journal->item(journal->count() - 1)->text().contains(
        QStringLiteral("Экспорт архива  В шаблоне не найдены имена привязки. Экспорт данных осуществить нельзя.")));
}
