#include "runop.h"

#include "interrupt.h"
#include "operations/opresult.h"
#include "terminalprogress.h"

int RunOperation(CCliEnv& env, COperation& op, QByteArray* received)
{
    CTerminalProgressFrame frame(&env.sink, env.progressOnTerminal);
    int code = 0;
    {
        // Ctrl+C is the Cancel button: ignored while the modem dials or hangs up, ending the
        // operation once the worker stops, or bringing the busy message after 10 s.
        bool noted = false;
        CInterruptGuard guard([&frame, &noted] {
            if (frame.Cancel() == ECancelOutcome::Ignored && !noted) {
                PrintErr(QStringLiteral("dks-rzk-cli: Ctrl+C is ignored while the modem dials or hangs up; "
                                        "the operation goes on"));
                noted = true;
            }
        });
        code = frame.Exec(op);
    }
    ShowOpResult(frame.GetLastErrorText(), &env.sink, code);
    if (received)
        *received = code == OP_RESULT_OK ? frame.ReceivedData() : QByteArray();
    return code;
}

int ExitCodeOf(int resultCode)
{
    switch (resultCode) {
    case OP_RESULT_OK:
        return CLI_EXIT_OK;
    case OP_RESULT_CANCEL:
        return CLI_EXIT_CANCELLED;
    default:
        return CLI_EXIT_FAILED;
    }
}
