#pragma once

class CObjTreeStore;

// The outcome of a tree edit for the command line. The store runs each edit in a write
// transaction of its own and tells why one failed; these turn that into the exit code and a
// line on stderr. Nothing is written when an edit fails.

// CLI_EXIT_OK when the edit took place, else CLI_EXIT_FAILED with the reason.
int TreeEditExit(const CObjTreeStore& store, bool done);
// The same for an add; the new row's id goes to stdout.
int TreeAddExit(const CObjTreeStore& store, int newId);
