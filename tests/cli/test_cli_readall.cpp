// "status" side by side and in sequence, and "read all" with its summary, over two
// simulators and a line nobody listens on.
#include "clitcpfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Simulator A (this fixture's own) serves models 1 and 3; simulator B a model 1 and a device
// the database holds with the wrong serial number; a third network's port is closed.
class CliReadAll : public CliOnTcp
{
protected:
    // Simulator A serves a model 1 device at address 1 with err_faul set to 0x0101 and a model 3
    // device at address 2. Simulator B serves models 1 and 2. The database lists B's address 2
    // device under serial RBXXX2, which does not match the RB0002 served there.
    void SetUp() override
    {
        dkssim::SSimConfig a;
        auto faulty = TcpRegulator(1, 1, "RA0001");
        // 0x0101 is the value the status test looks for in the printed table.
        faulty.fixed["err_faul"] = 0x0101;
        a.devices.push_back(faulty);
        a.devices.push_back(TcpRegulator(3, 2, "RA0002"));
        // StartSim keeps these devices because the list is not empty, and only adds the TCP
        // settings.
        StartSim(a);
        dkssim::SSimConfig b;
        b.devices.push_back(TcpRegulator(1, 1, "RB0001"));
        b.devices.push_back(TcpRegulator(2, 2, "RB0002"));
        b.tcp = true;
        b.tcpHost = "127.0.0.1";
        std::string error;
        ASSERT_TRUE(simB.Start(b, error)) << error;
        {
            // This simulator is started and stopped only to learn a port that then has no
            // listener. The dead network points there, so connecting to it fails.
            dkssim::CRegulatorSim gone;
            dkssim::SSimConfig c = b;
            ASSERT_TRUE(gone.Start(c, error)) << error;
            deadPort = gone.TcpPort();
            gone.Stop();
        }

        ASSERT_TRUE(cli.IsValid());
        cli.Ok({QStringLiteral("db"), QStringLiteral("init")});
        objA = cli.Ok({QStringLiteral("object"), QStringLiteral("add"), QStringLiteral("Котельная")});
        objB = cli.Ok({QStringLiteral("object"), QStringLiteral("add"), QStringLiteral("ЦТП")});
        netA = AddNet(objA, QStringLiteral("Сеть A"), sim.TcpPort());
        netB = AddNet(objB, QStringLiteral("Сеть B"), simB.TcpPort());
        // The read-all checks expect objB's networks in this order: netB first, then netDead.
        netDead = AddNet(objB, QStringLiteral("Сеть без связи"), deadPort);
        AddDev(netA, QStringLiteral("RA0001"), 1, 1);
        AddDev(netA, QStringLiteral("RA0002"), 3, 2);
        AddDev(netB, QStringLiteral("RB0001"), 1, 1);
        // The id is kept to compare with the id field of the JSON summary.
        wrongDev = AddDev(netB, QStringLiteral("RBXXX2"), 2, 2);
        AddDev(netDead, QStringLiteral("RD0001"), 1, 1);
    }

    // simB is stopped here, and the base TearDown stops simulator A.
    void TearDown() override
    {
        simB.Stop();
        CliOnTcp::TearDown();
    }

    QString AddNet(const QString& obj, const QString& name, uint16_t port)
    {
        return cli.Ok({QStringLiteral("network"), QStringLiteral("add"), obj, QStringLiteral("--name"), name,
                       QStringLiteral("--kind"), QStringLiteral("tcp"), QStringLiteral("--ip"),
                       QStringLiteral("127.0.0.1"), QStringLiteral("--tcp-port"), QString::number(port),
                       QStringLiteral("--open-ms"), QStringLiteral("2000")});
    }

    QString AddDev(const QString& net, const QString& serial, int model, int address)
    {
        return cli.Ok({QStringLiteral("device"), QStringLiteral("add"), net, QStringLiteral("--serial"), serial,
                       QStringLiteral("--model"), QString::number(model), QStringLiteral("--address"),
                       QString::number(address)});
    }

    dkssim::CRegulatorSim simB;
    uint16_t deadPort = 0;
    QString objA, objB, netA, netB, netDead, wrongDev;
};

}  // namespace

TEST_F(CliReadAll, StatusSideBySideEqualsStatusInSequence)
{
    const auto parallel = cli.Run({QStringLiteral("status")});
    const auto sequential = cli.Run({QStringLiteral("status"), QStringLiteral("--sequential")});
    ASSERT_EQ(parallel.exitCode, 3) << parallel.err.toStdString();
    ASSERT_EQ(sequential.exitCode, 3) << sequential.err.toStdString();
    // Comparing the whole stdout means running side by side may not reorder the output: rows must
    // come out in the same order as in a sequential run.
    EXPECT_EQ(parallel.out, sequential.out);
    EXPECT_TRUE(parallel.out.contains(QStringLiteral("│ Не доступна     │")));
    EXPECT_TRUE(parallel.out.contains(QStringLiteral("0x0101")));
    EXPECT_LT(parallel.out.indexOf(QStringLiteral("Сеть A")), parallel.out.indexOf(QStringLiteral("Сеть B")));
}

TEST_F(CliReadAll, ReadAllPrintsTheSummaryAndFailsWhenADeviceFailed)
{
    // Exit code 3, against 0 below when every selected device reads, marks a run in which some
    // device failed.
    const auto all = cli.Run({QStringLiteral("read"), QStringLiteral("all"), QStringLiteral("--json")});
    ASSERT_EQ(all.exitCode, 3) << all.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(all.out.toUtf8()).object();
    // The wrong serial number and the device behind the closed port.
    EXPECT_EQ(doc.value(QStringLiteral("failed")).toInt(), 2);
    const QJsonArray objects = doc.value(QStringLiteral("objects")).toArray();
    ASSERT_EQ(objects.size(), 2);
    // objects[1] is ЦТП, the second object added, and its networks array holds netB and then
    // netDead.
    const QJsonArray netsB = objects[1].toObject().value(QStringLiteral("networks")).toArray();
    ASSERT_EQ(netsB.size(), 2);
    const QJsonArray devsB = netsB[0].toObject().value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(devsB.size(), 2);
    const QJsonObject good = devsB[0].toObject();
    EXPECT_TRUE(good.value(QStringLiteral("done")).toBool());
    EXPECT_EQ(good.value(QStringLiteral("result")).toString(), QStringLiteral("выполнено"));
    // A positive hours count shows that the good device's archive read returned records.
    EXPECT_GT(good.value(QStringLiteral("hours")).toInt(), 0);
    EXPECT_TRUE(good.value(QStringLiteral("clock_deviation")).isDouble());
    const QJsonObject wrong = devsB[1].toObject();
    EXPECT_EQ(wrong.value(QStringLiteral("id")).toInt(), wrongDev.toInt());
    // toBool(true) makes a missing done field fail the check instead of passing as false. The
    // reachable check below works the same way.
    EXPECT_FALSE(wrong.value(QStringLiteral("done")).toBool(true));
    EXPECT_TRUE(wrong.value(QStringLiteral("result")).toString().contains(QStringLiteral("RBXXX2")));
    const QJsonObject dead = netsB[1].toObject();
    EXPECT_FALSE(dead.value(QStringLiteral("reachable")).toBool(true));
    EXPECT_FALSE(dead.value(QStringLiteral("error")).toString().isEmpty());
    // A device behind the unreachable network still appears in the summary, with the not-read
    // result text.
    EXPECT_EQ(dead.value(QStringLiteral("devices")).toArray()[0].toObject().value(QStringLiteral("result")).toString(),
              QStringLiteral("не считан"));

    // One network whose devices all read: exit 0 and the text summary of that network only.
    const auto one = cli.Run({QStringLiteral("read"), QStringLiteral("all"), QStringLiteral("--network"), netA});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("Считать всё\n\nКотельная\n"))) << one.out.toStdString();
    EXPECT_EQ(one.out.count(QStringLiteral("выполнено")), 2);
    EXPECT_FALSE(one.out.contains(QStringLiteral("Сеть B")));

    // One object, one network at a time.
    const auto byObject = cli.Run({QStringLiteral("read"), QStringLiteral("all"), QStringLiteral("--object"), objA,
                                   QStringLiteral("--sequential")});
    // With --object and --sequential, objA's network is read on its own. Every device there
    // answers, so the exit code is 0.
    EXPECT_EQ(byObject.exitCode, 0) << byObject.err.toStdString();
}

TEST_F(CliReadAll, ReadAllRefusesWhatItCannotSelect)
{
    // Each case pairs extra arguments with a fragment that the error message must contain.
    struct Case
    {
        QStringList args;
        QString errorPart;
    };
    // The cases cover unknown ids, a non-numeric id, both selectors at once and a stray positional
    // argument. Every one must exit with 1.
    const Case cases[] = {
        {{QStringLiteral("--object"), QStringLiteral("999")}, QStringLiteral("object 999")},
        {{QStringLiteral("--network"), QStringLiteral("999")}, QStringLiteral("network 999")},
        {{QStringLiteral("--object"), QStringLiteral("x")}, QStringLiteral("--object")},
        {{QStringLiteral("--object"), QStringLiteral("1"), QStringLiteral("--network"), QStringLiteral("1")},
         QStringLiteral("not both")},
        {{QStringLiteral("7")}, QStringLiteral("no arguments")},
    };
    for (const Case& c : cases) {
        // Each case runs as a separate process on the same database, with its arguments appended
        // after "read all".
        const auto r = cli.Run(QStringList{QStringLiteral("read"), QStringLiteral("all")} + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.errorPart)) << r.err.toStdString();
    }
}
