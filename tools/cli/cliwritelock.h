#pragma once

class CPrgSQLiteDBDKS;

// The database's write lock for one edit of the object tree. The store's add and change
// calls report no failure of their own, so a database held by another program (the window
// program in the middle of storing) would lose the edit without a word. Taking the lock
// first makes that case fail before anything is written, and the edit is committed only
// when it changed rows; otherwise it is rolled back and the reason is on stderr.
class CCliWriteLock
{
public:
    explicit CCliWriteLock(CPrgSQLiteDBDKS& db);
    ~CCliWriteLock();
    CCliWriteLock(const CCliWriteLock&) = delete;
    CCliWriteLock& operator=(const CCliWriteLock&) = delete;

    // False (the reason on stderr) when the lock could not be taken.
    bool IsHeld() const { return m_held; }
    // Commits what the edit wrote; false (the reason on stderr, nothing kept) when it wrote
    // nothing or the commit failed.
    bool Commit();

private:
    CPrgSQLiteDBDKS& m_db;
    bool m_held = false;
    long long m_changesBefore = 0;
};
