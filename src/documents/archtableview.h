#pragma once

#include <QTableView>

class CArchTableModel;
class QAction;

// The read-only archive table: the header row and the date column (the row headers, with
// "Дата/время" in the corner) stay in place while the cells scroll. Copy puts the selected
// cells on the clipboard as tab-separated lines, the header line first.
class CArchTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CArchTableView(CArchTableModel* model, QWidget* parent = nullptr);

    CArchTableModel* TableModel() const { return m_model; }
    QAction* CopyAction() const { return m_copy; }

    // The selection as text: the date header and the headers of the selected visible columns,
    // then per selected visible row its date and its selected cells; cells separated by tabs,
    // lines by CR LF, line breaks inside headers turned into spaces. Empty without selection.
    QString SelectionText() const;
    void CopySelection() const;
    // The cell's text is wider than its column: its tooltip shows it whole.
    bool IsCellTextCut(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A copy key sent straight to the table copies the selection too, not just the current cell.
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void SizeColumns();
    void PaintCorner(QWidget* corner) const;

    CArchTableModel* m_model;
    QAction* m_copy = nullptr;
};
