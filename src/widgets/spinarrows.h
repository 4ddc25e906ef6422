#pragma once

#include <QWidget>

class CEditReal;
class QToolButton;

// The up-down arrows beside a number edit: the up arrow steps the edit up, the down arrow steps
// it down (holding an arrow repeats). The arrows hold no value of their own and never move.
class CSpinArrows : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinArrows(CEditReal* buddy, QWidget* parent = nullptr);

    CEditReal* Buddy() const { return m_buddy; }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

signals:
    // After the buddy was stepped by an arrow.
    void Stepped();

private:
    CEditReal* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
};
