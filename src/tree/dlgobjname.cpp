/*
 * Edits the name and free-text comment of an accounting object, both for a new object and for
 * changing a stored one. Build lays out the two editors and the OK/Cancel buttons. UpdateOKState
 * then re-checks the input on every keystroke: the trimmed name must pass IsTreeNameValid and the
 * name-exists query. When changing, the name or the comment must also differ from the stored
 * values. accept keeps the trimmed texts and closes only if the store handler set through
 * CStoringDialog succeeds; otherwise the dialog stays open.
 */
#include "tree/dlgobjname.h"

#include "storage/dialogqueries.h"
#include "storage/treeinput.h"
#include "tree/dlgcommon.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

CDlgObjName::CDlgObjName(SQLite3::CSQLiteDB& db, QWidget* parent)
    : CStoringDialog(parent), m_nameQuery(std::make_unique<CObjNameExistsQuery>(db))
{
    Build({}, {});
}

CDlgObjName::CDlgObjName(SQLite3::CSQLiteDB& db, int idObj, const QString& name, const QString& comment,
                         QWidget* parent)
    : CStoringDialog(parent), m_nameQuery(std::make_unique<CObjNameExistsQuery>(db, idObj)), m_changing(true),
      m_storedName(name), m_storedComment(comment)
{
    Build(name, comment);
}

CDlgObjName::~CDlgObjName() = default;

void CDlgObjName::Build(const QString& name, const QString& comment)
{
    setWindowTitle(QStringLiteral("Данные объекта учёта"));
    m_editName = new QLineEdit(name, this);
    m_editComment = new QPlainTextEdit(comment, this);
    m_editComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editComment->setTabChangesFocus(true);
    // Room for four lines; the dialog may be made larger.
    m_editComment->setMinimumWidth(320);
    // Four line spacings, plus both frame edges, plus a small margin. With a 16-pixel line spacing
    // and a 1-pixel frame this gives 64 + 2 + 8 = 74 pixels.
    m_editComment->setFixedHeight(m_editComment->fontMetrics().lineSpacing() * 4 + 2 * m_editComment->frameWidth() + 8);
    auto* buttons = MakeOkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* grid = new QGridLayout(this);
    AddLabeledRows(grid, 0,
                   {{QStringLiteral("Название объекта"), m_editName},
                    {QStringLiteral("Дополнительная информация"), m_editComment}});
    // Row 1 holds the comment label; it is pinned to the top of the tall editor instead of being
    // centred beside it.
    grid->setAlignment(grid->itemAtPosition(1, 0)->widget(), Qt::AlignTop);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(m_editName, &QLineEdit::textChanged, this, &CDlgObjName::UpdateOKState);
    connect(m_editComment, &QPlainTextEdit::textChanged, this, &CDlgObjName::UpdateOKState);
    // The initial state is set once, so OK starts disabled for an empty new name or an unchanged
    // stored object.
    UpdateOKState();
}

void CDlgObjName::UpdateOKState()
{
    const QString name = m_editName->text().trimmed();
    bool ok = IsTreeNameValid(name) && !m_nameQuery->IsObjNameExists(name);
    // The comparison runs only when the name is already acceptable. Changing only the comment of a
    // stored object still enables OK.
    if (ok && m_changing) {
        const QString comment = m_editComment->toPlainText().trimmed();
        ok = name != m_storedName || comment != m_storedComment;
    }
    m_ok->setEnabled(ok);
}

void CDlgObjName::accept()
{
    // accept can be reached while the button is disabled, for example by Enter. Nothing is taken
    // or stored then.
    if (!m_ok->isEnabled())
        return;
    m_name = m_editName->text().trimmed();
    m_comment = m_editComment->toPlainText().trimmed();
    // A failed store leaves m_name and m_comment set, but the dialog stays open with the user's
    // text for another try.
    if (StoreInput())
        QDialog::accept();
}
