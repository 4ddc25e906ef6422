#pragma once

#include "report/visitreport.h"

#include <QDialog>
#include <QString>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// "Отчёт о посещении": the span of the visit (the day by default) and the PDF file; the HTML
// file is written beside it under the same name. "Создать" is off while the span ends before it
// starts or the file is not a PDF.
class CDlgVisitReport : public QDialog
{
    Q_OBJECT
public:
    CDlgVisitReport(const QString& subject, const SVisitSpan& span, const QString& path, QWidget* parent = nullptr);

    SVisitSpan GetSpan() const;
    QString GetPath() const;
    void SetSpan(const SVisitSpan& span);
    void SetPath(const QString& path);
    QPushButton* OkButton() const { return m_ok; }

private:
    void OnBrowse();
    void UpdateOk();

    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_ok = nullptr;
};
