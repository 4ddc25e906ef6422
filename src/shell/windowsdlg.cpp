/*
 * Lists the titles of the MDI area's subwindows in the area's own order and lets the user activate
 * or close the selected one. A list row maps to a window only by its position, so Fill rebuilds
 * the whole list after each close to keep rows and windows in step.
 */
#include "shell/windowsdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

CWindowsDlg::CWindowsDlg(QMdiArea* area, QWidget* parent) : QDialog(parent), m_area(area), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Окна"));
    auto* activate = new QPushButton(QStringLiteral("&Активировать"), this);
    auto* close = new QPushButton(QStringLiteral("&Закрыть окно"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(activate);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // Maps the current row back to a subwindow by position in a fresh subWindowList; null when no
    // row is selected or the row is past the end.
    auto selected = [this]() -> QMdiSubWindow* {
        const int row = m_list->currentRow();
        const QList<QMdiSubWindow*> windows = m_area->subWindowList();
        return row >= 0 && row < windows.size() ? windows.at(row) : nullptr;
    };
    connect(activate, &QPushButton::clicked, this, [this, selected] {
        if (QMdiSubWindow* window = selected()) {
            m_area->setActiveSubWindow(window);
            accept();
        }
    });
    // A double-click goes through the Activate button, so both paths share one handler.
    connect(m_list, &QListWidget::itemDoubleClicked, activate, &QPushButton::click);
    connect(close, &QPushButton::clicked, this, [this, selected] {
        if (QMdiSubWindow* window = selected()) {
            window->close();
            Fill();
        }
    });
    Fill();
}

void CWindowsDlg::Fill()
{
    m_list->clear();
    for (QMdiSubWindow* window : m_area->subWindowList())
        m_list->addItem(window->windowTitle());
    // Preselects the active window's row, so pressing Activate without choosing keeps the current
    // window active.
    if (QMdiSubWindow* active = m_area->activeSubWindow())
        m_list->setCurrentRow(int(m_area->subWindowList().indexOf(active)));
}
