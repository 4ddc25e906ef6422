#pragma once

#include <QDialog>

#include <functional>

// A property dialog whose OK stores its input before it closes: when the store fails (the file
// locked or read-only, say), the dialog stays open with everything typed, and the store handler
// has told the user why.
class CStoringDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    // Called on OK with the dialog's values taken; true when they are stored.
    void SetStoreHandler(std::function<bool()> store) { m_store = std::move(store); }

protected:
    // Stores the taken values; true (with nothing to do) without a handler.
    bool StoreInput() { return !m_store || m_store(); }

private:
    std::function<bool()> m_store;
};
