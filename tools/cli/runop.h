#pragma once

#include "clienv.h"

#include <QByteArray>

class COperation;

// Runs an operation with progress on the terminal and Ctrl+C as Cancel, shows how it ended
// unless it succeeded, and returns its result code (1 success, 2 cancelled, 1281 failed).
// `received` takes the bytes the worker handed over.
int RunOperation(CCliEnv& env, COperation& op, QByteArray* received = nullptr);
// The tool's exit code of an operation's result code.
int ExitCodeOf(int resultCode);
