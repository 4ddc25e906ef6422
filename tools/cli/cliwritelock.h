#pragma once

#include <functional>

class CPrgSQLiteDBDKS;

// Edits of the object tree run under the database's write lock. The store's add and change
// calls report no failure of their own, so a database held by another program (the window
// program in the middle of storing) would lose the edit without a word. Taking the lock
// first makes that case fail before anything is written, and the edit is committed only
// when it changed rows; otherwise it is rolled back and the reason is on stderr.

// One tree edit under the lock: CLI_EXIT_OK once it is committed, CLI_EXIT_FAILED (the reason on
// stderr) when the lock cannot be taken or the edit wrote nothing.
int RunLockedEdit(CPrgSQLiteDBDKS& db, const std::function<void()>& edit);
// The same for an edit that adds a row; the new row's id goes to stdout after the commit.
int RunLockedAdd(CPrgSQLiteDBDKS& db, const std::function<int()>& add);
