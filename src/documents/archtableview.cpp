/*
 * Wraps an archive table model in a read-only view whose headers are sized from the font and whose
 * corner shows the date header. Copying always goes through SelectionText to the clipboard,
 * whether it starts from the shortcut action, a key press sent straight to the table or the
 * context menu. Tooltips over cells are handled here, not by the model.
 */
#include "documents/archtableview.h"

#include "documents/archtablemodel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <set>

namespace {

// Keeps each header on one clipboard field: every line break becomes a space, so "A\nB" turns into
// "A B" and the tab-separated line stays whole.
QString HeaderCell(QString text)
{
    return text.replace(u'\n', u' ');
}

}  // namespace

CArchTableView::CArchTableView(CArchTableModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);

    QHeaderView* top = horizontalHeader();
    top->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    top->setTextElideMode(Qt::ElideNone);
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setHighlightSections(false);
    QHeaderView* side = verticalHeader();
    side->setDefaultAlignment(Qt::AlignCenter);
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setHighlightSections(false);
    SizeColumns();

    // The corner button carries the date column's header.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);

    m_copy = new QAction(QStringLiteral("Копировать"), this);
    m_copy->setShortcut(QKeySequence::Copy);
    // The copy shortcut fires while the table or any of its children has the focus; addAction
    // registers it on the view.
    m_copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copy, &QAction::triggered, this, &CArchTableView::CopySelection);
    addAction(m_copy);
}

// Example: with a font 14 pixels high and a header margin metric of 4, margin is 8, rows are 20
// pixels high and the top header is at least 44 pixels tall. The sample strings only set widths.
void CArchTableView::SizeColumns()
{
    const QFontMetrics fm(font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    verticalHeader()->setMinimumWidth(fm.horizontalAdvance(QStringLiteral(" 30-12-99 23:59 ")) + margin);
    verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(QStringLiteral("  000000.000  ")) + margin);
    // Two lines of header text.
    horizontalHeader()->setMinimumHeight(2 * fm.height() + 2 * margin);
}

// Returning true suppresses the button's own paint, so only the header look drawn by PaintCorner
// shows; every other event goes to QTableView.
bool CArchTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        if (auto* corner = qobject_cast<QAbstractButton*>(watched)) {
            PaintCorner(corner);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void CArchTableView::PaintCorner(QWidget* corner) const
{
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.text = CArchTableModel::DateHeader().trimmed();
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

// Distinct visible rows and columns are gathered into ordered sets, so the text is a rectangle in
// table order. Example: selecting cells (0,1) and (2,3) gives the header line with columns 1 and
// 3, then row 0 with a value and an empty field, then row 2 with an empty field and a value; row 1
// is left out.
QString CArchTableView::SelectionText() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& index : selected) {
        if (isRowHidden(index.row()) || isColumnHidden(index.column()))
            continue;
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (rows.empty())
        return {};

    QStringList lines;
    QStringList cells{HeaderCell(CArchTableModel::DateHeader())};
    for (int column : columns)
        cells.push_back(HeaderCell(m_model->headerData(column, Qt::Horizontal).toString()));
    lines.push_back(cells.join(u'\t'));
    for (int row : rows) {
        cells = {m_model->headerData(row, Qt::Vertical).toString()};
        for (int column : columns) {
            const QModelIndex index = m_model->index(row, column);
            cells.push_back(selectionModel()->isSelected(index) ? index.data().toString() : QString());
        }
        lines.push_back(cells.join(u'\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

void CArchTableView::CopySelection() const
{
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CArchTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The shared action is disabled only while this menu is open without a selection. exec blocks
// until the menu closes, and the action is then re-enabled so the shortcut keeps working.
void CArchTableView::contextMenuEvent(QContextMenuEvent* event)
{
    m_copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    QMenu menu(this);
    menu.addAction(m_copy);
    menu.exec(event->globalPos());
    m_copy->setEnabled(true);
}

// Example: text 80 pixels wide with a focus frame margin of 3 needs 80 + 8 = 88 pixels, so an
// 85-pixel column counts as cut. An invalid index is never cut.
bool CArchTableView::IsCellTextCut(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return QFontMetrics(font()).horizontalAdvance(text) + margins > visualRect(index).width();
}

// Every tooltip event is consumed: cut text shows whole, bound to the cell's rectangle; anything
// else hides the tip.
bool CArchTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (IsCellTextCut(index))
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
