// The write of the parameter pages on the real main window against the simulator: the
// confirmation lists every changed field, "Отмена" sends nothing, "Записать" writes and keeps
// the set read before and the set read back in the settings history.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgconfirmwrite.h"
#include "dialogs/dlgcopytarget.h"
#include "dialogs/dlgparamhistory.h"
#include "documents/dksrzkviewbase.h"
#include "documents/parampage.h"
#include "documents/paramview.h"
#include "operations/devicecommands.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "operations/paramdiff.h"
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "operations/paramhistory.h"
#include "widgets/editreal.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

using namespace OpDlgTest;

namespace {

class ConfirmedWrite : public CommandsFixture
{
protected:
    CDKSRZKDocBase* Open(int model, int address, const char* serial)
    {
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(model, address, serial));
        StartSim(std::move(config));
        MakeFrameWithDb();
        const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        return OpenDocument(model, AddDevice(net, QString::fromLatin1(serial), model, address), QStringLiteral("Котельная 1"));
    }

    // Steps up the first number of a page that can take one more step.
    static bool StepOneNumber(CParamPage* page)
    {
        for (CEditReal* e : page->findChildren<CEditReal*>())
            if (e->isEnabled() && e->IsValid() && e->GetRealValue() + e->Step() <= e->Maximum()) {
                e->StepUp();
                return true;
            }
        return false;
    }

    // The confirmation is answered with `press`; every other window runs as usual.
    void AnswerConfirmation(bool write)
    {
        frame->DialogRunner().SetHook([this, write](QDialog& dlg) {
            auto* confirm = qobject_cast<CDlgConfirmWrite*>(&dlg);
            if (!confirm)
                return dlg.exec();
            ++asked;
            lines = confirm->Lines();
            (write ? confirm->WriteButton() : confirm->CancelButton())->click();
            return confirm->result();
        });
    }

    // Reads the settings and changes a number on three pages: the sensors, "Контур" of system A
    // and "Насосы" of system B; each tab is shown while it is edited, as a user does.
    CDKSRZKFormViewParam* ReadAndEditThreePages()
    {
        if (!Trigger(ID_BUTTON_READ_PARAM))
            return nullptr;
        CDKSRZKFormViewParam* page = frame->ActiveView()->ParamPage();
        if (!page)
            return nullptr;
        const struct
        {
            CParamPage* page;
            int outer;
            EParamGroup group;
        } edits[] = {{page->SensorPage(), 0, PARAM_GROUP_SENS},
                     {page->SystemPage(0, QStringLiteral("Контур")), 1, PARAM_GROUP_SYS_A},
                     {page->SystemPage(1, QStringLiteral("Насосы")), 2, PARAM_GROUP_SYS_B}};
        for (const auto& e : edits) {
            page->OuterSheet()->setCurrentIndex(e.outer);
            if (!e.page || !StepOneNumber(e.page) || !SpinUntil([&] { return page->IsGroupChanged(e.group); }, 5000))
                return nullptr;
        }
        frame->UpdateCommandStates();
        return page;
    }

    int asked = 0;
    QStringList lines;
};

TEST_F(ConfirmedWrite, ChangesOnSeveralPagesAreListedCancelSendsNothingWriteKeepsBothSets)
{
    CDKSRZKDocBase* doc = Open(4, 5, "A40005");
    CDKSRZKFormViewParam* page = ReadAndEditThreePages();
    ASSERT_NE(page, nullptr);
    const SParamGroupSet read = doc->GetParamGroups();
    const int64_t readTime = doc->GetParamReadTime();

    AnswerConfirmation(false);
    unsigned before = sim->sim.RequestCount();
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sim->sim.RequestCount(), before) << "nothing goes out after \"Отмена\"";
    EXPECT_TRUE(page->HasChanges()) << "the edits stay for another try";
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    const char* pages[] = {"Настройки датчиков / ", "Контур A / ", "Насосы B / "};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString::fromUtf8(pages[i]))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" → "))) << lines[i].toStdString();
    }
    std::vector<SParamHistorySet> history;
    ASSERT_TRUE(LoadParamHistory(frame->Database(), doc->GetIdDev(), history));
    ASSERT_EQ(history.size(), 1u) << "only the read";

    AnswerConfirmation(true);
    const QStringList listed = lines;
    before = sim->sim.RequestCount();
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(lines, listed);
    EXPECT_GT(sim->sim.RequestCount(), before);
    EXPECT_FALSE(page->HasChanges());
    // What the device holds now differs from the read exactly as the confirmation said.
    EXPECT_EQ(DescribeParamChanges(read, doc->GetParamGroups()), listed);

    ASSERT_TRUE(LoadParamHistory(frame->Database(), doc->GetIdDev(), history));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].source, PARAM_SOURCE_WRITTEN);
    EXPECT_EQ(history[0].time, doc->GetParamReadTime());
    EXPECT_EQ(history[0].groups.groups, doc->GetParamGroups().groups);
    EXPECT_EQ(history[1].source, PARAM_SOURCE_READ);
    EXPECT_EQ(history[1].time, readTime);
    EXPECT_EQ(history[1].groups.groups, read.groups);
}

// The history compares two stored sets or one with the current read; the set read before a
// write, loaded into the pages, goes back to the device as flagged edits and undoes the write.
TEST_F(ConfirmedWrite, AStoredSetLoadedIntoThePagesIsWrittenBack)
{
    CDKSRZKDocBase* doc = Open(3, 4, "A30004");
    CDKSRZKFormViewParam* page = ReadAndEditThreePages();
    ASSERT_NE(page, nullptr);
    const SParamGroupSet original = doc->GetParamGroups();
    AnswerConfirmation(true);
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    const QStringList written = lines;
    ASSERT_EQ(written.size(), 3);

    // Rows: the set read back (newest), the set read before.
    QStringList twoSets;
    QStringList readVsNow;
    QString compared;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        auto* history = qobject_cast<CDlgParamHistory*>(&dlg);
        if (!history) {
            if (auto* confirm = qobject_cast<CDlgConfirmWrite*>(&dlg)) {
                lines = confirm->Lines();
                confirm->WriteButton()->click();
                return confirm->result();
            }
            return dlg.exec();
        }
        EXPECT_EQ(history->SetList()->topLevelItemCount(), 2);
        EXPECT_EQ(history->SetList()->topLevelItem(0)->text(1), QStringLiteral("записан"));
        EXPECT_EQ(history->SetList()->topLevelItem(1)->text(1), QStringLiteral("считан"));
        history->SelectRows({0, 1});
        twoSets = history->Differences();
        EXPECT_FALSE(history->LoadButton()->isEnabled()) << "two sets are compared, not loaded";
        history->SelectRows({1});
        readVsNow = history->Differences();
        compared = history->ComparedText();
        EXPECT_TRUE(history->LoadButton()->isEnabled());
        history->LoadButton()->click();
        return history->result();
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_PARAM_HISTORY));
    EXPECT_EQ(twoSets, written);
    EXPECT_EQ(readVsNow, written) << "the device's current read is the set read back";
    EXPECT_TRUE(compared.contains(QStringLiteral("текущее считывание"))) << compared.toStdString();

    // The loaded set stands in the pages as edits of the three groups.
    EXPECT_TRUE(page->IsGroupChanged(PARAM_GROUP_SENS));
    EXPECT_TRUE(page->IsGroupChanged(PARAM_GROUP_SYS_A));
    EXPECT_TRUE(page->IsGroupChanged(PARAM_GROUP_SYS_B));
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(DescribeParamChanges(original, doc->GetParamGroups()).isEmpty()) << "the device holds the first set again";
    EXPECT_FALSE(page->HasChanges());
}

// The settings of one regulator copied to its twin from the tree: both are read, the twin gets
// only what differs, after the confirmation, and holds the first one's settings afterwards.
TEST_F(ConfirmedWrite, CopyingSettingsToATwinWritesWhatDiffers)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(1, 1, "B10001"));
    config.devices.push_back(SimOnTcp::Device(1, 2, "B10002"));
    StartSim(std::move(config));
    MakeFrameWithDb();
    const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
    const int source = AddDevice(net, QStringLiteral("B10001"), 1, 1);
    const int twin = AddDevice(net, QStringLiteral("B10002"), 1, 2);

    // The first regulator's loop gets a set-point of its own.
    const auto readOf = [&](int idDev) {
        CParamTaskIO task;
        EXPECT_TRUE(BuildTask(frame->Database(), idDev, task));
        CRdWrParamOp op(task);
        COperationFrame opFrame;
        EXPECT_EQ(opFrame.Exec(op), OP_RESULT_OK);
        return op.GetGroups();
    };
    SParamGroupSet first = readOf(source);
    const auto fields = GetGroupPageFields(1, PARAM_GROUP_CONT);
    const auto setPoint = std::find_if(fields.begin(), fields.end(), [](const SSysField& f) {
        return QString::fromUtf16(f.label).startsWith(QStringLiteral("Нормальная температура"));
    });
    ASSERT_NE(setPoint, fields.end());
    const SSysField& field = *setPoint;
    QByteArray& loop = first.groups[PARAM_GROUP_CONT];
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(loop.constData()), size_t(loop.size()));
    WriteShownValue(field, ReadShownValue(field, bytes) == 60.0 ? 55.0 : 60.0, loop);
    {
        CParamTaskIO task;
        ASSERT_TRUE(BuildTask(frame->Database(), source, task));
        CRdWrParamOp write(task, BuildParamWriteSet(first, readOf(source)));
        COperationFrame opFrame;
        ASSERT_EQ(opFrame.Exec(write), OP_RESULT_OK);
    }
    const SParamGroupSet twinBefore = readOf(twin);
    const QStringList expected = DescribeParamChanges(twinBefore, readOf(source));
    ASSERT_FALSE(expected.isEmpty());

    std::vector<QString> targets;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* choose = qobject_cast<CDlgCopyTarget*>(&dlg)) {
            for (int i = 0; i < choose->List()->count(); ++i)
                targets.push_back(choose->List()->item(i)->text());
            choose->SelectRow(0);
            choose->OkButton()->click();
            return choose->result();
        }
        if (auto* confirm = qobject_cast<CDlgConfirmWrite*>(&dlg)) {
            lines = confirm->Lines();
            confirm->WriteButton()->click();
            return confirm->result();
        }
        return dlg.exec();
    });
    commands->OnCopySettings(source);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    ASSERT_EQ(targets.size(), 1u) << "only the twin of the same model";
    EXPECT_TRUE(targets[0].contains(QStringLiteral("№ B10002"))) << targets[0].toStdString();
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(DescribeParamChanges(readOf(source), readOf(twin)).isEmpty());

    std::vector<SParamHistorySet> history;
    ASSERT_TRUE(LoadParamHistory(frame->Database(), twin, history));
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0].source, PARAM_SOURCE_WRITTEN);
    EXPECT_EQ(DescribeParamChanges(twinBefore, history[0].groups), expected);
}

}  // namespace
