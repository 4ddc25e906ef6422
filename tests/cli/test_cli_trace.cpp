// The decoded traffic of the command line (--trace, --trace-file) and the log line of each
// operation (--verbose), for one read of each kind.
#include "clitcpfixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// CliTrace adds nothing to CliOnTcp and only gives these tests their own suite name, with
// StartSim, MakeDb, cli and dev coming from the base.
class CliTrace : public CliOnTcp
{
};

// One read command, the fragments its decoded trace must hold, and the operation text its verbose
// log line must end with.
struct STraceCase
{
    QStringList command;  // the device id is appended
    QStringList traced;   // texts the decoded traffic holds
    QString journal;      // the operation of the log line
};

TEST_F(CliTrace, EveryReadKindTracedAndLogged)
{
    StartSim();
    MakeDb();
    // The device as the log line names it, by model and serial; a log line is this text, two
    // spaces, then the operation text.
    const QString device = QStringLiteral("RZK-04M-32 № TCP003");
    const STraceCase cases[] = {
        {{"read", "current"},
         {"→", "[CRC верна] адрес 3, чтение регистров, регистры 0…15 (16): идентификатор", "байт 64: текущие значения",
          "    Время измерения: "},
         "Чтение текущих данных  выполнено"},
        {{"read", "archive", "--hours", "3"},
         {"чтение записей файла, файл ", "записей 3", "    Запись "},
         "Чтение часовых архивов  выполнено"},
        {{"read", "params"},
         {"байт 188: настройки системы A", "    Тип системы: ", "настройки датчиков"},
         "Чтение параметров прибора  выполнено  "},
    };
    // Each command runs three times (traced and logged to stderr, traced to a file, and plain), so
    // each switch is checked on its own.
    for (const STraceCase& c : cases) {
        // Every failure in this pass is tagged with the command, e.g. "read archive --hours 3".
        SCOPED_TRACE(c.command.join(u' ').toStdString());
        const QStringList args = c.command + QStringList{dev[3]};
        // With both switches, the trace and the log line both land on stderr, so r.err is searched
        // for both kinds of text.
        const auto r = cli.Run(QStringList{"--trace", "--verbose"} + args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString& text : c.traced)
            EXPECT_TRUE(r.err.contains(text)) << text.toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(device + QStringLiteral("  ") + c.journal)) << r.err.toStdString();

        // To a file instead: the same lines there, none on stderr; no journal without --verbose.
        const QString path = cli.FilePath(QStringLiteral("trace.txt"));
        // Only --trace-file, without --verbose, so no log line may appear anywhere.
        const auto f = cli.Run(QStringList{"--trace-file", path} + args);
        ASSERT_EQ(f.exitCode, 0) << f.err.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is read whole as UTF-8 because the expected fragments hold Cyrillic text and
        // the arrow.
        const QString written = QString::fromUtf8(file.readAll());
        for (const QString& text : c.traced)
            EXPECT_TRUE(written.contains(text)) << text.toStdString();
        // The arrow only appears in traced lines and the device text only in log lines, so these
        // two checks show stderr got neither.
        EXPECT_FALSE(f.err.contains(QStringLiteral("→")));
        EXPECT_FALSE(f.err.contains(device));

        // With neither switch, stderr must carry no trace and no log line.
        const auto plain = cli.Run(args);
        ASSERT_EQ(plain.exitCode, 0);
        EXPECT_FALSE(plain.err.contains(QStringLiteral("→")) || plain.err.contains(device)) << plain.err.toStdString();
    }
}

TEST_F(CliTrace, FailedOperationLogsTheErrorAndTracesTheSilence)
{
    // A single regulator with a NoAnswer fault, so the read gets no reply.
    dkssim::SSimConfig config;
    config.devices.push_back(TcpRegulator(3, 3, "TCP003"));
    dkssim::SFault fault;
    fault.type = dkssim::EFaultType::NoAnswer;
    config.faults.push_back(fault);
    StartSim(config);
    MakeDb();
    const auto r = cli.Run({"--trace", "--verbose", "read", "current", dev[3]});
    EXPECT_NE(r.exitCode, 0);
    // The trace shows the missing reply, and the log line carries the error text in place of the
    // success word.
    EXPECT_TRUE(r.err.contains(QStringLiteral("[нет ответа]"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Чтение текущих данных  Нет ответа от прибора..."))) << r.err.toStdString();
}

TEST_F(CliTrace, UnwritableTraceFileIsRefused)
{
    StartSim();
    MakeDb();
    // The folder does not exist, so the file cannot be opened; the run must stop with exit 1 and
    // say so.
    const auto r = cli.Run({"--trace-file", cli.FilePath(QStringLiteral("no/such/folder/trace.txt")), "read", "current", dev[3]});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write the trace file"))) << r.err.toStdString();
}

}  // namespace
