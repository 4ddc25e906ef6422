#pragma once

#include <QDialog>

#include <array>
#include <functional>

class CEditReal;
class CParamTaskIO;
class CSpinArrows;
class IMessageSink;
class QComboBox;
class QToolButton;

// The valve control of a device: the system, four buttons that each start one valve movement
// and the percentage the two middle buttons move by. It stays open for further commands; on
// closing it hands back the percentage as the step for the next opening.
class CDlgCtrlFlap : public QDialog
{
    Q_OBJECT
public:
    enum EButton : int
    {
        OPEN_FULL = 0,
        OPEN_PERCENT = 1,
        CLOSE_PERCENT = 2,
        CLOSE_FULL = 3,
    };
    // Runs a modal dialog and returns its result; the main window's runner in the program.
    using Runner = std::function<int(QDialog&)>;

    CDlgCtrlFlap(const CParamTaskIO& task, int typeDev, double step, IMessageSink* sink, Runner runner,
                 QWidget* parent = nullptr);

    // The step to keep: the box's value when valid, else the step the dialog got.
    double GetStep() const;

    QComboBox* SystemCombo() const { return m_system; }
    CEditReal* PercentEdit() const { return m_percent; }
    QToolButton* Button(EButton button) const { return m_buttons[button]; }

    // The stroke a button sends: ±100 for the full moves, ±the box's value for the others;
    // 0 when the box's value is invalid.
    double StrokeOf(EButton button) const;

private:
    void OnPercentChanged();
    void OnButton(EButton button);

    const CParamTaskIO& m_task;
    IMessageSink* m_sink;
    Runner m_runner;
    double m_stepIn;
    QComboBox* m_system = nullptr;
    CEditReal* m_percent = nullptr;
    CSpinArrows* m_spin = nullptr;
    std::array<QToolButton*, 4> m_buttons{};
};
