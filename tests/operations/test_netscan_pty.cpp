/*
 * Runs the scan over a pseudo-terminal against a simulator that answers in only one line setting,
 * so the settings sweep is exercised on a serial channel. SetUp starts the simulator on a pty and
 * records its path as the serial port COM41 in the application settings; TearDown stops it.
 * Network deliberately describes different settings, and Factory supplies a CParityTellingCOM
 * bound to the simulator. Each test installs that factory with SetChannelFactory before Exec.
 */
#include "operations/opresult.h"
#include "operations/scannetop.h"
#include "qstringprint.h"

#include "sim/simserver.h"
#include "support/paritytellingcom.h"
#include "support/simregulator.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The COM number whose settings entry is pointed at the pty.
constexpr int kComPort = 41;

// A regulator behind a pty that serves only 19200 bit/s, even parity and ASCII framing.
class SweepOnPty : public testing::Test
{
protected:
    void SetUp() override
    {
        dkssim::SSimConfig config;
        config.pty = true;
        config.ascii = true;
        config.lineBaud = 19200;
        config.lineParity = 2;
        config.devices.push_back(SimRegulator(3, 7, "PTY007", 24));
        std::string error;
        ASSERT_TRUE(sim.Start(config, error)) << error;
        // The mapping is written under the application's settings and synced before any scan opens
        // the port.
        QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
        settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(kComPort), QString::fromStdString(sim.PtyPath()));
        settings.sync();
    }
    void TearDown() override { sim.Stop(); }

    // The network's settings are 9600, no parity and RTU, none of which the simulator accepts.
    _PARAM_NET_DEV Network() const
    {
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть COM");
        net.type_connect = CONNECT_COM;
        net.modbus_mode = 1;
        net.com.num_com = kComPort;
        net.com.baud = 9600;
        net.com.paritet = 0;
        net.com.del_answ = 1000;
        net.com.del_bytes_max = 20;
        return net;
    }

    ChannelFactory Factory()
    {
        // The first argument is ignored; the operation's context and running flag are passed
        // through to the channel.
        return [this](int, COperationContext* ctx, std::atomic<int>* running) -> std::unique_ptr<CChannelIOBase> {
            return std::make_unique<CParityTellingCOM>(ctx, running, sim);
        };
    }

    dkssim::CRegulatorSim sim;
};

TEST_F(SweepOnPty, FindsTheDeviceInItsOwnSettingsAndStopsThere)
{
    CScanNetOp op(Network(), {6, 7, 100, true});
    op.SetChannelFactory(Factory());
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    ASSERT_EQ(op.GetFound().size(), 1u);
    const SFoundDevice& d = op.GetFound()[0];
    EXPECT_EQ(d.address, 7);
    EXPECT_EQ(d.type_dev, 3);
    EXPECT_EQ(d.serNum, QStringLiteral("PTY007"));
    EXPECT_EQ(d.settings, (SLineSettings{19200, 2, 0}));
    EXPECT_TRUE(op.FoundOtherSettings());
    // RTU before ASCII, the network's parity (none) before odd and even, its speed before the
    // others: 19200, even, ASCII is the 23rd of 24 settings, and the last one is never tried.
    EXPECT_EQ(op.GetSettingsTried(), 23);
    // Two addresses, 6 and 7, are probed in each of the 23 settings tried.
    EXPECT_EQ(op.GetProbeCount(), 23 * 2);
}

TEST_F(SweepOnPty, WithoutTheSweepOnlyTheNetworksSettingsAreTried)
{
    // Addresses 6 to 8 in the network's own settings only: 3 probes, none of them answered.
    CScanNetOp op(Network(), {6, 8, 100, false});
    op.SetChannelFactory(Factory());
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    EXPECT_TRUE(op.GetFound().empty());
    EXPECT_EQ(op.GetSettingsTried(), 1);
    EXPECT_EQ(op.GetProbeCount(), 3);

    // In the device's own settings the same scan finds it, and nothing at the empty addresses.
    _PARAM_NET_DEV own = Network();
    // These match the simulator's line: ASCII, 19200 and even parity.
    own.modbus_mode = 0;
    own.com.baud = 19200;
    own.com.paritet = 2;
    CScanNetOp right(own, {6, 8, 100, false});
    right.SetChannelFactory(Factory());
    COperationFrame again;
    ASSERT_EQ(again.Exec(right), OP_RESULT_OK) << again.GetLastErrorText().toStdString();
    ASSERT_EQ(right.GetFound().size(), 1u);
    EXPECT_EQ(right.GetFound()[0].address, 7);
    EXPECT_FALSE(right.FoundOtherSettings());
}

}  // namespace
