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
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return Fail(QStringLiteral("not an http or https address: %1").arg(address));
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
         QStringLiteral("The file goes beside the program under its name with the extension \".upd\"\n"
                        "(dks-rzk.upd). The address is enciphered with the key the program reads\n"
                        "(setting Options/UpdateKey, or the built-in one). No database is needed."),
         {QStringLiteral("out")}, {}, RunUpdateFeed},
    };
}
