/*
 * Extends ShellFixture with a main window that has opened commands.sqlite, a simulator served over
 * loopback TCP, and helpers that add objects, networks and devices to that database through
 * CObjTreeStore. StartSim comes before AddTcpNetwork so the simulator's port is known.
 * MakeFrameWithDb comes before the helpers that use frame and commands. Every DeviceStateChanged
 * signal of the commands is appended to states in the order it was emitted.
 */
#pragma once

#include "shell_fixture.h"

#include "commands/devicecommands.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "operations/simfixture.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "dialogs_support.h"

#include <QAction>

#include <memory>
#include <vector>

// The real main window with a real database file whose networks reach the simulator over
// loopback TCP, and the device commands bound to it.
class CommandsFixture : public ShellFixture
{
protected:
    void StartSim(dkssim::SSimConfig config)
    {
        sim = std::make_unique<SimOnTcp>(std::move(config));
        // As an ASSERT inside a void helper, a failure returns from StartSim only; the test goes
        // on unless it checks HasFatalFailure.
        ASSERT_TRUE(sim->started);
    }

    CMainFrame& MakeFrameWithDb()
    {
        CMainFrame& main = MakeFrame();
        // EXPECT lets the test continue, so commands is taken from the window even when the open
        // failed.
        EXPECT_TRUE(main.OpenDatabase(PathIn(QStringLiteral("commands.sqlite"))));
        commands = main.DeviceCommands();
        // With commands as the context object, the connection ends when commands is destroyed; the
        // lambda writes into this fixture's states.
        QObject::connect(commands, &CDeviceCommands::DeviceStateChanged, commands,
                         [this](int idDev, bool normal) { states.push_back({idDev, normal}); });
        return main;
    }

    int AddTcpNetwork(int idObj, const QString& name, uint16_t port)
    {
        _PARAM_NET_DEV net;
        net.name = name;
        net.type_connect = CONNECT_TCPIP;
        net.modbus_mode = 1;
        net.cnt_rep = 0;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        net.tcpip.port = port;
        net.tcpip.del_open = 2000;
        net.tcpip.del_answ = 1000;
        return CObjTreeStore(frame->Database()).AddNet(idObj, net);
    }

    int AddObject(const QString& name) { return CObjTreeStore(frame->Database()).AddObj(name, QString()); }
    int AddDevice(int idNet, const QString& serial, int typeDev, int address)
    {
        // Both values are cast to uint8_t, so an address of 300 arrives as 44.
        return CObjTreeStore(frame->Database()).AddDev(idNet, serial, uint8_t(typeDev), uint8_t(address));
    }

    // A device window as the tree opens it.
    CDKSRZKDocBase* OpenDocument(int typeDev, int idDev, const QString& name)
    {
        const CDocTemplate* tmpl = frame->DocTemplates().Lookup(typeDev);
        // A device type without a template gives nullptr and opens nothing.
        if (!tmpl)
            return nullptr;
        CDKSRZKDocBase* doc = tmpl->createDocument();
        doc->SetDevice(uint8_t(typeDev), idDev, name);
        frame->AddChildFrame(new CChildFrame(doc, tmpl->createView(doc, nullptr)));
        // Refreshing the command states lets Trigger see the enabled state that the new window
        // brings.
        frame->UpdateCommandStates();
        return doc;
    }

    // Triggers a command as the ribbon does; false when it was disabled.
    bool Trigger(int id)
    {
        QAction* action = frame->Action(id);
        // A missing or disabled action returns false without triggering, so a test can assert that
        // a command is unavailable.
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    struct SState
    {
        int idDev;
        bool normal;
    };
    std::unique_ptr<SimOnTcp> sim;
    CDeviceCommands* commands = nullptr;
    std::vector<SState> states;
};
