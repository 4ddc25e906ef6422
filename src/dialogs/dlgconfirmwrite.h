#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The last look before settings go into a device: every field the write changes, one line each
// ("Контур A / Задающая температура в \"НОРМ\", °С: 50.00 → 55.00"). "Записать" lets the write
// go ahead (Accepted), "Отмена" sends nothing.
class CDlgConfirmWrite : public QDialog
{
    Q_OBJECT
public:
    CDlgConfirmWrite(const QString& device, const QStringList& changes, QWidget* parent = nullptr);

    QStringList Lines() const;
    QPushButton* WriteButton() const { return m_write; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_cancel = nullptr;
};
