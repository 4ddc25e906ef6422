/*
 * Maps the store's last tree-edit error to a reason sentence and turns an edit's outcome into an
 * exit code. On failure the reason goes to stderr through Fail. On a successful add the new id is
 * printed to stdout.
 */
#include "treeeditexit.h"

#include "clienv.h"

#include "storage/objtreestore.h"

namespace {

QString ReasonText(const CObjTreeStore& store)
{
    switch (store.GetLastError()) {
    case ETreeEditError::NameInvalid:
        return QStringLiteral("the name is empty or holds a control character (line break, tab)");
    case ETreeEditError::NameTaken:
        return QStringLiteral("another object has this name (names compare without regard to letter case)");
    case ETreeEditError::SerNumInvalid:
        return QStringLiteral("the serial number needs 6 to 10 characters and no control characters");
    case ETreeEditError::DevClash:
        return QStringLiteral("a device of this model with this serial number exists already, or the address is "
                              "taken in the network");
    case ETreeEditError::NotFound:
        return QStringLiteral("the item is not in the database (any more)");
    case ETreeEditError::Database:
    // A database error, and no recorded error at all, both fall through to the generic text
    // carrying the store's own error message.
    case ETreeEditError::None:
        break;
    }
    return QStringLiteral("the database refused the change (%1); another program may be using it")
        .arg(store.GetLastErrorText());
}

}  // namespace

int TreeEditExit(const CObjTreeStore& store, bool done)
{
    if (done)
        return CLI_EXIT_OK;
    return Fail(ReasonText(store) + QStringLiteral("; nothing written"));
}

int TreeAddExit(const CObjTreeStore& store, int newId)
{
    // An id of zero or below means the add failed, so it is reported like any failed edit.
    if (newId <= 0)
        return TreeEditExit(store, false);
    PrintOut(QString::number(newId));
    return CLI_EXIT_OK;
}
