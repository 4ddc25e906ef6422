#pragma once

#include "clirunner.h"

#include "sim/simserver.h"
#include "support/simregulator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

// Three days of archive: enough for every read these tests make, quick to generate.
inline dkssim::SDeviceSpec TcpRegulator(int model, int address, const std::string& serial)
{
    return SimRegulator(model, address, serial, 72);
}

// A simulator with one device of each model on a loopback port, and a database with one
// object, one TCP/IP network and those seven devices, made with the tool itself.
class CliOnTcp : public testing::Test
{
protected:
    void StartSim(dkssim::SSimConfig config = {})
    {
        if (config.devices.empty())
            for (int m = 1; m <= 7; ++m)
                config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
        config.tcp = true;
        config.tcpHost = "127.0.0.1";
        config.tcpPort = 0;
        std::string error;
        ASSERT_TRUE(sim.Start(config, error)) << error;
    }

    void MakeDb(const QStringList& extraNetOptions = {})
    {
        ASSERT_TRUE(cli.IsValid());
        cli.Ok({QStringLiteral("db"), QStringLiteral("init")});
        obj = cli.Ok({QStringLiteral("object"), QStringLiteral("add"), QStringLiteral("Котельная")});
        net = cli.Ok(QStringList{QStringLiteral("network"), QStringLiteral("add"), obj, QStringLiteral("--name"),
                                 QStringLiteral("Сеть TCP"), QStringLiteral("--kind"), QStringLiteral("tcp"),
                                 QStringLiteral("--ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--tcp-port"),
                                 QString::number(sim.TcpPort()), QStringLiteral("--repeats"), QStringLiteral("1"),
                                 QStringLiteral("--byte-ms"), QStringLiteral("50")}
                     + extraNetOptions);
        for (int m = 1; m <= 7; ++m)
            dev[m] = cli.Ok({QStringLiteral("device"), QStringLiteral("add"), net, QStringLiteral("--serial"),
                             QStringLiteral("TCP00%1").arg(m), QStringLiteral("--model"), QString::number(m),
                             QStringLiteral("--address"), QString::number(m)});
    }

    void TearDown() override { sim.Stop(); }

    // A file in the test's folder with the given contents; its path, empty when it cannot be written.
    QString WriteFile(const QString& name, const QByteArray& contents)
    {
        QFile file(cli.FilePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return {};
        return file.fileName();
    }

    // Sets the value of the field at `offset` of a group in a settings document.
    static void SetJsonField(QJsonObject& doc, const QString& group, int offset, int value)
    {
        QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
        QJsonObject g = groups.value(group).toObject();
        QJsonArray fields = g.value(QStringLiteral("fields")).toArray();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QJsonObject f = fields[i].toObject();
            if (f.value(QStringLiteral("offset")).toInt() == offset) {
                f.insert(QStringLiteral("value"), value);
                fields[i] = f;
            }
        }
        g.insert(QStringLiteral("fields"), fields);
        groups.insert(group, g);
        doc.insert(QStringLiteral("groups"), groups);
    }

    dkssim::CRegulatorSim sim;
    CCliRunner cli;
    QString obj;
    QString net;
    QString dev[8];
};
