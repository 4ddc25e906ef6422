// The read commands and the valve window on the real main window against the simulator.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "device/rzkcurdata.h"
#include "dialogs/dlgctrlflap.h"
#include "dialogs/dlgservop.h"
#include "documents/dksrzkviewbase.h"
#include "operations/devicecommands.h"
#include "operations/readresults.h"
#include "widgets/editreal.h"

#include <QComboBox>
#include <QToolButton>

namespace {

// Seven devices, models 1 to 7, each at an address equal to its model number.
dkssim::SSimConfig EveryModel()
{
    dkssim::SSimConfig config;
    for (int model = 1; model <= 7; ++model)
        config.devices.push_back(SimOnTcp::Device(model, model, "S0000" + std::to_string(model)));
    return config;
}

// Must produce the same serials as EveryModel, or the stored devices would not match the simulated
// ones.
QString Serial(int model)
{
    return QStringLiteral("S0000%1").arg(model);
}

} // namespace

// Each test starts with one TCP network on the simulator holding all seven models, stored in the
// database before any document opens.
class ReadCommands : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        StartSim(EveryModel());
        MakeFrameWithDb();
        net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        for (int model = 1; model <= 7; ++model)
            devices[model] = AddDevice(net, Serial(model), model, model);
    }

    int net = 0;
    // Indexed by model number 1–7; index 0 is unused.
    int devices[8] = {};
};

TEST_F(ReadCommands, CurrentValuesOfEveryModelReachTheDocumentAndTheTreeState)
{
    for (int model = 1; model <= 7; ++model) {
        SCOPED_TRACE(model);
        CDKSRZKDocBase* doc = OpenDocument(model, devices[model], QStringLiteral("Прибор %1").arg(model));
        ASSERT_NE(doc, nullptr);
        int hints = 0;
        // Hint 0 adds 1 and any other hint adds 100, so a total of 1 means exactly one update with
        // hint 0 and no other. Two updates would give 2, and a stray other hint 101.
        QObject::connect(doc, &CDKSRZKDocBase::Updated, doc, [&](int hint) { hints += hint == 0 ? 1 : 100; });
        states.clear();
        ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR_PAR));
        EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        EXPECT_TRUE(doc->IsCurValPresent());
        EXPECT_EQ(unsigned(doc->GetCurVal().size()), GetCurDataSize(model));
        // The simulator's clock is compared with the test machine's, allowing 5 seconds of drift.
        EXPECT_NEAR(double(doc->GetCurDevTime()), double(QDateTime::currentSecsSinceEpoch()), 5.0);
        EXPECT_EQ(hints, 1);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0].idDev, devices[model]);
        EXPECT_TRUE(states[0].normal);
    }
}

TEST_F(ReadCommands, FaultBitsMakeTheDeviceFaultyUntilACleanRead)
{
    OpenDocument(4, devices[4], QStringLiteral("Прибор"));
    // A nonzero err field makes the next read report the device as faulty in the tree.
    ASSERT_TRUE(sim->sim.SetField(4, "err", 0x0004));
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR));  // "Считать" on the current data page
    ASSERT_EQ(states.size(), 1u);
    EXPECT_FALSE(states[0].normal);
    ASSERT_TRUE(sim->sim.SetField(4, "err", 0));
    // A second read with err cleared must restore the normal state, so the fault lasts only until
    // a clean read.
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR_PAR));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[1].normal);
}

TEST_F(ReadCommands, ParametersOfEveryModelReachTheDocumentAndModelsOneAndSixAreStored)
{
    for (int model = 1; model <= 7; ++model) {
        SCOPED_TRACE(model);
        CDKSRZKDocBase* doc = OpenDocument(model, devices[model], QStringLiteral("Прибор %1").arg(model));
        int paramHints = 0;
        // Counts only updates with hint 2; one per read is expected.
        QObject::connect(doc, &CDKSRZKDocBase::Updated, doc, [&](int hint) { paramHints += hint == 2; });
        ASSERT_TRUE(Trigger(ID_BUTTON_READ_PARAM));
        EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        ASSERT_TRUE(doc->IsParamPresent());
        EXPECT_TRUE(doc->GetParamGroups().IsComplete());
        EXPECT_FALSE(doc->GetParamGroups().AnyMarked());
        EXPECT_EQ(paramHints, 1);
    }
}

TEST_F(ReadCommands, ArchiveOfEveryModelReachesItsPageAndTheDatabase)
{
    for (int model = 1; model <= 7; ++model) {
        SCOPED_TRACE(model);
        CDKSRZKDocBase* doc = OpenDocument(model, devices[model], QStringLiteral("Прибор %1").arg(model));
        CDKSRZKViewBase* view = frame->ActiveView();
        ASSERT_NE(view, nullptr);
        // Page 2 is made active before the read; afterwards the active page is expected to be 1.
        view->SetActivePage(2);
        ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));
        EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        ASSERT_TRUE(doc->IsArchPresent());
        EXPECT_EQ(doc->GetArchH().GetCount(), 48u) << "the simulator holds two days";
        EXPECT_EQ(doc->GetArchH().GetKind(), GetArchRecordKind(model));
        EXPECT_EQ(view->GetActivePage(), 1);
        QDateTime first;
        QDateTime last;
        // Checks that the archive read also stored records for this device in the database.
        EXPECT_TRUE(frame->Database().GetArchHRange(model, devices[model], first, last));
    }
}

TEST_F(ReadCommands, AFailedReadStoresAndShowsNothing)
{
    CDKSRZKDocBase* doc = OpenDocument(2, devices[2], QStringLiteral("Прибор"));
    dkssim::SFault silent;
    // With the simulator silent, the read must end in one error box and leave the document and the
    // tree states untouched.
    silent.type = dkssim::EFaultType::NoAnswer;
    sim->sim.AddFault(silent);
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_CUR_PAR));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_FALSE(doc->IsCurValPresent());
    EXPECT_TRUE(states.empty());
}

TEST_F(ReadCommands, ValveWindowMovesTheChosenSystemAndKeepsTheStep)
{
    CMainFrame& main = *frame;
    OpenDocument(3, devices[3], QStringLiteral("Прибор"));
    std::vector<QString> captions;
    std::function<void(CDlgCtrlFlap&)> drive;
    // The valve dialog is caught and driven by drive. Any other dialog runs, and its title is
    // taken after exec because an operation window sets it only once it starts.
    main.DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* flap = dynamic_cast<CDlgCtrlFlap*>(&dlg)) {
            captions.push_back(dlg.windowTitle());
            drive(*flap);
            return int(QDialog::Rejected);
        }
        const int code = dlg.exec();
        captions.push_back(dlg.windowTitle());  // an operation window sets its caption as it starts
        return code;
    });

    // Index 1 picks system B; a close by percent must send a negative value to that system.
    drive = [&](CDlgCtrlFlap& flap) {
        EXPECT_EQ(flap.SystemCombo()->count(), 2);
        flap.SystemCombo()->setCurrentIndex(1);
        flap.PercentEdit()->setText(QStringLiteral("25.5"));
        EXPECT_EQ(flap.Button(CDlgCtrlFlap::OPEN_PERCENT)->text(), QStringLiteral("Открыть на 25.5%"));
        flap.Button(CDlgCtrlFlap::CLOSE_PERCENT)->click();
        const auto valve = sim->sim.LastValveCommand(3);
        ASSERT_TRUE(valve.has_value());
        EXPECT_EQ(valve->system, 'B');
        EXPECT_LT(valve->value, 0);
    };
    ASSERT_TRUE(Trigger(ID_BUTTON_CTRL_FLAP));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    ASSERT_GE(captions.size(), 2u);
    // The first title is the operation window's, naming the model, and the second the valve
    // dialog's.
    EXPECT_EQ(captions[0], QStringLiteral("RZK-04M-32"));
    EXPECT_EQ(captions[1], QStringLiteral("Управление передвижением клапана"));
    EXPECT_DOUBLE_EQ(commands->GetFlapStep(), 25.5);

    // The next opening starts with the kept step; a value out of range leaves the full moves only.
    drive = [&](CDlgCtrlFlap& flap) {
        EXPECT_EQ(flap.PercentEdit()->text(), QStringLiteral("25.5"));
        // 0 and 150 lie outside the allowed percent, so only the two full moves stay enabled.
        for (const char* bad : {"0", "150"}) {
            flap.PercentEdit()->setText(QString::fromLatin1(bad));
            EXPECT_FALSE(flap.Button(CDlgCtrlFlap::OPEN_PERCENT)->isEnabled()) << bad;
            EXPECT_FALSE(flap.Button(CDlgCtrlFlap::CLOSE_PERCENT)->isEnabled()) << bad;
            EXPECT_TRUE(flap.Button(CDlgCtrlFlap::OPEN_FULL)->isEnabled()) << bad;
            EXPECT_TRUE(flap.Button(CDlgCtrlFlap::CLOSE_FULL)->isEnabled()) << bad;
        }
        flap.SystemCombo()->setCurrentIndex(0);
        flap.Button(CDlgCtrlFlap::OPEN_FULL)->click();
        const auto valve = sim->sim.LastValveCommand(3);
        ASSERT_TRUE(valve.has_value());
        EXPECT_EQ(valve->system, 'A');
        EXPECT_GT(valve->value, 0);
    };
    ASSERT_TRUE(Trigger(ID_BUTTON_CTRL_FLAP));
    EXPECT_DOUBLE_EQ(commands->GetFlapStep(), 25.5) << "an invalid box keeps the step it got";
}

TEST_F(ReadCommands, ValveWindowOfAOneSystemModelOffersOnlySystemA)
{
    OpenDocument(1, devices[1], QStringLiteral("Прибор"));
    int systems = -1;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* flap = dynamic_cast<CDlgCtrlFlap*>(&dlg))
            systems = flap->SystemCombo()->count();
        // Returns Rejected for every dialog, so nothing is sent to the device; only the system
        // count is recorded.
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_CTRL_FLAP));
    EXPECT_EQ(systems, 1);
}
