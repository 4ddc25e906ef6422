#pragma once

#include <QObject>

class QMdiArea;
class QMenu;
class QToolButton;

// The document list at the right end of the MDI tab row: a menu of the open device windows,
// the active one checked; choosing one activates it.
class CMdiDocumentMenu : public QObject
{
    Q_OBJECT
public:
    explicit CMdiDocumentMenu(QMdiArea* area);

    QToolButton* Button() const { return m_button; }
    // Refills the menu from the open windows (also done each time it opens).
    void Fill();
    QMenu* Menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QMdiArea* m_area;
    QToolButton* m_button;
    QMenu* m_menu;
};
