#pragma once

#include <QDialog>

class QListWidget;
class QMdiArea;

// "Окна": the open device windows, to activate or close them.
class CWindowsDlg : public QDialog
{
    Q_OBJECT
public:
    CWindowsDlg(QMdiArea* area, QWidget* parent = nullptr);

private:
    void Fill();

    QMdiArea* m_area;
    QListWidget* m_list;
};
