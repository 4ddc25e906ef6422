/*
 * Defines the update-feed command. It checks that its one positional argument passes
 * IsSecureFeedAddress and requires a non-empty --out. It then hands the address, with the key
 * UpdateCipherKey takes from the program's settings, to WriteUpdateFeed, and needs no database.
 */
#include "commands.h"

#include "update/updatefeedfile.h"

#include <QSettings>

namespace {

int RunUpdateFeed(CCliEnv&, const CCliArgs& args)
{
    // Exactly one address is accepted; none or several fail before any settings are opened or any
    // file is written.
    if (args.Positional().size() != 1)
        return Fail(QStringLiteral("expected one feed address"));
    const QString address = args.Positional().front();
    if (!IsSecureFeedAddress(address.toUtf8()))
        return Fail(QStringLiteral("not an https address: %1").arg(address));
    const auto out = args.Value(QStringLiteral("out"));
    if (!out || out->isEmpty())
        return Fail(QStringLiteral("option --out FILE is required"));
    // UpdateCipherKey reads the key from this settings store, the one the help text names for
    // Options/UpdateKey.
    const QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    QString error;
    // On failure WriteUpdateFeed fills error, which is reported together with the output path.
    if (!WriteUpdateFeed(*out, address.toUtf8(), UpdateCipherKey(settings), error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(*out, error));
    // The success note goes through PrintErr, like the tool's other notes, so standard output
    // stays empty.
    PrintErr(QStringLiteral("update settings written: %1").arg(*out));
    return CLI_EXIT_OK;
}

}  // namespace

// The trailing true sets withoutDatabase. --out is the only value option, and the command takes no
// flags.
std::vector<SCliCommand> UpdateCommands()
{
    return {
        {QStringLiteral("update-feed"), QStringLiteral("URL --out FILE"),
         QStringLiteral("write the update settings file that names the release feed"),
         QStringLiteral("URL is the https address of the release feed; other addresses are refused.\n"
                        "--out FILE is the update settings file to write. The program reads it from the\n"
                        "folder of its program file, named after the program with the extension \".upd\"\n"
                        "(dks-rzk.upd), where the update library is installed (Windows); on Linux the\n"
                        "package manager updates the program and no such file is needed. The address is\n"
                        "enciphered with the key the program reads (setting Options/UpdateKey, or the\n"
                        "built-in one)."),
         {QStringLiteral("out")}, {}, RunUpdateFeed, true},
    };
}
