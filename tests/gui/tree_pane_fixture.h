/*
 * Drives the tree pane over the base fixture's real database, with every message box and dialog
 * sent to test hooks instead of a user. SetUp installs both hooks before the pane is built and
 * handed the database, so boxes raised while it loads are caught too. A test calls PlayOk before
 * the action that opens a dialog, then uses the helpers to select items, fire actions and read the
 * tree's texts.
 */
#pragma once

// The tree pane on a real database, with the user's part played through the hooks of the
// message boxes and the dialogs.
#include "tree_fixture.h"

#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"
#include "widgets/dialogrunner.h"
#include "widgets/guimessagesink.h"

#include <QAction>
#include <QPushButton>

#include <memory>
#include <vector>

namespace tree_test {

class CTreePaneTest : public CTreeDbTest
{
protected:
    void SetUp() override
    {
        CTreeDbTest::SetUp();
        // Each box is recorded in m_boxes and answered with m_answer (Yes by default), which a
        // test may change before triggering an action.
        m_sink.SetHook([this](const CGuiMessageSink::Box& box) {
            m_boxes.push_back(box);
            return m_answer;
        });
        m_dialogs.SetHook([this](QDialog& dialog) {
            if (!m_player) {
                ADD_FAILURE() << "a dialog opened unexpectedly: " << dialog.windowTitle().toStdString();
                return 0;
            }
            // The player is moved out and cleared before it runs, so it serves one dialog only; a
            // second dialog meets an empty player and fails the test. The explicit nullptr matters
            // because a moved-from std::function is not guaranteed empty.
            auto player = std::move(m_player);
            m_player = nullptr;
            return player(dialog);
        });
        m_pane = std::make_unique<CObjCtrlView>(m_sink, m_dialogs);
        m_pane->resize(320, 480);
        m_pane->show();
        m_pane->SetDatabase(&m_db);
    }
    // The pane is destroyed here, before the fixture's members, so it never outlives the database,
    // sink or runner it was given.
    void TearDown() override { m_pane.reset(); }

    // The next dialog is filled by fill and closed with OK (which must be enabled then).
    template <typename Dialog>
    void PlayOk(std::function<void(Dialog&)> fill)
    {
        // A dialog of another type, or one whose OK stays disabled after fill, fails the test and
        // is answered with 0 instead of being clicked.
        m_player = [fill](QDialog& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            if (!typed) {
                ADD_FAILURE() << "another dialog opened: " << dialog.windowTitle().toStdString();
                return 0;
            }
            fill(*typed);
            if (!typed->OkButton()->isEnabled()) {
                ADD_FAILURE() << "OK is disabled";
                return 0;
            }
            typed->OkButton()->click();
            return typed->result();
        };
    }

    CViewTreeObjCtrl& Tree() { return *m_pane->Tree(); }
    bool Enabled(int id) { return m_pane->Action(id)->isEnabled(); }
    void Trigger(int id) { m_pane->Action(id)->trigger(); }
    void Select(int level, int id)
    {
        QTreeWidgetItem* item = Tree().FindTreeItem(level, id);
        ASSERT_NE(item, nullptr);
        Tree().setCurrentItem(item);
    }
    QStringList Children(QTreeWidgetItem* parent)
    {
        // A null parent means the top level, read from the invisible root.
        if (!parent)
            parent = Tree().invisibleRootItem();
        QStringList texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts << parent->child(i)->text(0);
        return texts;
    }

    CGuiMessageSink m_sink;
    CDialogRunner m_dialogs;
    std::vector<CGuiMessageSink::Box> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    std::function<int(QDialog&)> m_player;
    std::unique_ptr<CObjCtrlView> m_pane;
};

} // namespace tree_test
