#pragma once

#include <QDialog>

#include <functional>

// Runs modal dialogs of the window program. Tests put a hook in that plays the user's part
// (fills the dialog, presses a button) and returns the dialog's result code instead of
// entering a modal loop.
class CDialogRunner
{
public:
    using Hook = std::function<int(QDialog&)>;

    int Exec(QDialog& dialog) const { return m_hook ? m_hook(dialog) : dialog.exec(); }
    void SetHook(Hook hook) { m_hook = std::move(hook); }

private:
    Hook m_hook;
};
