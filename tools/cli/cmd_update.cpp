#include "commands.h"

#include "update/updatefeedfile.h"

#include <QSettings>
#include <QUrl>

namespace {

int RunUpdateFeed(CCliEnv&, const CCliArgs& args)
{
    if (args.Positional().size() != 1)
        return Fail(QStringLiteral("expected one feed address"));
    const QString address = args.Positional().front();
    const QUrl url(address, QUrl::StrictMode);
    // The feed tells the update library what to download: only over an authenticated connection.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return Fail(QStringLiteral("not an https address: %1").arg(address));
    const auto out = args.Value(QStringLiteral("out"));
    if (!out || out->isEmpty())
        return Fail(QStringLiteral("option --out FILE is required"));
    const QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    QString error;
    if (!WriteUpdateFeed(*out, address.toUtf8(), UpdateCipherKey(settings), error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(*out, error));
    PrintErr(QStringLiteral("update settings written: %1").arg(*out));
    return CLI_EXIT_OK;
}

}  // namespace

std::vector<SCliCommand> UpdateCommands()
{
    return {
        {QStringLiteral("update-feed"), QStringLiteral("URL --out FILE"),
         QStringLiteral("write the update settings file that names the release feed"),
         QStringLiteral("URL is the https address of the release feed. The file goes beside the program\n"
                        "under its name with the extension \".upd\" (dks-rzk.upd). The address is\n"
                        "enciphered with the key the program reads (setting Options/UpdateKey, or the\n"
                        "built-in one). No database is needed."),
         {QStringLiteral("out")}, {}, RunUpdateFeed},
    };
}
