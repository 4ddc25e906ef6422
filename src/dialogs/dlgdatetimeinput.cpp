/*
 * Asks for the date and time to set in a device. The picker follows a clock function once a second
 * through a QBasicTimer until the user edits it. A user edit stops the timer and enables the clock
 * button, and that button restarts the timer. accept records the chosen seconds and whether the
 * user entered them.
 */
#include "dialogs/dlgdatetimeinput.h"

#include "dialogs/dlgicons.h"
#include "widgets/russiandates.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTickMs = 1000;
}

CDlgDateTimeInput::CDlgDateTimeInput(QWidget* parent)
    : QDialog(parent), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setWindowTitle(QStringLiteral("Ввод даты и времени"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Дата/время для установки в приборе"), this));
    auto* row = new QHBoxLayout;
    m_picker = new QDateTimeEdit(this);
    m_picker->setObjectName(QStringLiteral("picker"));
    m_picker->setDisplayFormat(QStringLiteral("HH:mm:ss dd.MM.yyyy"));
    m_picker->setCalendarPopup(true);
    UseRussianDates(m_picker);
    // The picker accepts times only from the start of 2000 to the end of 2099.
    m_picker->setMinimumDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    m_picker->setMaximumDateTime(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    row->addWidget(m_picker, 1);
    m_clockButton = new QToolButton(this);
    m_clockButton->setObjectName(QStringLiteral("clockButton"));
    m_clockButton->setIcon(MakeClockIcon(palette()));
    m_clockButton->setToolTip(QStringLiteral("Время компьютера"));
    // The clock button is enabled only while the picker has left the clock.
    m_clockButton->setEnabled(false);
    row->addWidget(m_clockButton);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, &CDlgDateTimeInput::OnUserChange);
    connect(m_clockButton, &QToolButton::clicked, this, &CDlgDateTimeInput::OnBackToClock);

    ShowClock();
    m_timer.start(kTickMs, this);
}

void CDlgDateTimeInput::ShowClock()
{
    // The flag marks the picker's dateTimeChanged signal from this call as not coming from the
    // user, so OnUserChange ignores it.
    m_settingClock = true;
    m_picker->setDateTime(QDateTime::fromSecsSinceEpoch(m_clock()));
    m_settingClock = false;
}

void CDlgDateTimeInput::Tick()
{
    // Refreshes only while the timer is running, so once the user has edited the picker a tick
    // leaves the value alone.
    if (m_timer.isActive())
        ShowClock();
}

void CDlgDateTimeInput::timerEvent(QTimerEvent* event)
{
    // Timer events with other ids go to the base class.
    if (event->timerId() == m_timer.timerId())
        Tick();
    else
        QDialog::timerEvent(event);
}

void CDlgDateTimeInput::OnUserChange()
{
    if (m_settingClock)
        return;
    m_timer.stop();
    m_clockButton->setEnabled(true);
}

void CDlgDateTimeInput::OnBackToClock()
{
    m_clockButton->setEnabled(false);
    // Moves keyboard focus on from the button, which has just been disabled.
    focusNextChild();
    ShowClock();
    m_timer.start(kTickMs, this);
}

void CDlgDateTimeInput::accept()
{
    m_chosen = m_picker->dateTime().toSecsSinceEpoch();
    // The clock button is enabled exactly when the user has changed the picker since it last
    // followed the clock.
    m_ownTime = m_clockButton->isEnabled();
    // Stops the timer so no tick overwrites the picker after the value has been taken.
    m_timer.stop();
    QDialog::accept();
}
