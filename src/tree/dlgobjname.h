#pragma once

#include "tree/storingdialog.h"

#include <memory>

class CObjNameExistsQuery;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace SQLite3 {
class CSQLiteDB;
}

// "Данные объекта учёта" for a new object: its name, unique among all objects without regard
// to letter case and free of control characters, and a comment. OK is enabled only while the
// input can be stored.
class CDlgObjName : public CStoringDialog
{
    Q_OBJECT

public:
    explicit CDlgObjName(SQLite3::CSQLiteDB& db, QWidget* parent = nullptr);
    ~CDlgObjName() override;

    // The trimmed texts, after OK.
    QString GetName() const { return m_name; }
    QString GetComment() const { return m_comment; }

    QLineEdit* NameEdit() const { return m_editName; }
    QPlainTextEdit* CommentEdit() const { return m_editComment; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    // Changing the object of the id, which has the stored name and comment.
    CDlgObjName(SQLite3::CSQLiteDB& db, int idObj, const QString& name, const QString& comment,
                QWidget* parent);

private:
    void Build(const QString& name, const QString& comment);
    void UpdateOKState();
    void accept() override;

    std::unique_ptr<CObjNameExistsQuery> m_nameQuery;
    bool m_changing = false;
    QString m_storedName;
    QString m_storedComment;
    QString m_name;
    QString m_comment;
    QLineEdit* m_editName = nullptr;
    QPlainTextEdit* m_editComment = nullptr;
    QPushButton* m_ok = nullptr;
};

// The same dialog changing a stored object: OK also needs a real change.
class CDlgObjNameChange : public CDlgObjName
{
    Q_OBJECT

public:
    CDlgObjNameChange(SQLite3::CSQLiteDB& db, int idObj, const QString& name, const QString& comment,
                      QWidget* parent = nullptr)
        : CDlgObjName(db, idObj, name, comment, parent)
    {
    }
};
