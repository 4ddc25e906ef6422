/*
 * Keeps the latest operation text, detail, bar state and count, and redraws them as one line each
 * time one changes, unless showing is off. Each callback takes the mutex before it touches this
 * state, and Redraw relies on that lock being held already. When the operation ends, a drawn line
 * is wiped so later output starts on a clean line.
 */
#include "terminalprogress.h"

CTerminalProgressFrame::CTerminalProgressFrame(IMessageSink* sink, bool show, FILE* out)
    : COperationFrame(sink), m_out(out), m_show(show)
{
}

CTerminalProgressFrame::~CTerminalProgressFrame() = default;

void CTerminalProgressFrame::OnOperationText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_op = text;
    // A new operation text drops the old detail, which belonged to the previous step.
    m_detail.clear();
    Redraw();
}

void CTerminalProgressFrame::OnDetailText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_detail = text;
    Redraw();
}

void CTerminalProgressFrame::OnShowProgress(bool show)
{
    std::lock_guard lock(m_mutex);
    m_bar = show;
    Redraw();
}

void CTerminalProgressFrame::OnProgressRange(int /*low*/, int high)
{
    std::lock_guard lock(m_mutex);
    // No redraw here: the new upper bound shows with the next position.
    m_high = high;
}

void CTerminalProgressFrame::OnProgressPos(int pos)
{
    std::lock_guard lock(m_mutex);
    m_pos = pos;
    Redraw();
}

void CTerminalProgressFrame::OnEnded(int /*resultCode*/)
{
    std::lock_guard lock(m_mutex);
    if (m_show && m_drawn) {
        // Carriage return plus erase-to-end-of-line clears the progress line without leaving a
        // blank line behind.
        std::fputs("\r\033[K", m_out);
        std::fflush(m_out);
        m_drawn = false;
    }
}

void CTerminalProgressFrame::Redraw()
{
    if (!m_show)
        return;
    QString line = m_op;
    // The bar stands where the detail text would: one or the other is shown.
    if (m_bar)
        line += QStringLiteral(" [%1/%2]").arg(m_pos).arg(m_high);
    else if (!m_detail.isEmpty())
        line += QStringLiteral(" ") + m_detail;
    std::fprintf(m_out, "\r\033[K%s", line.toLocal8Bit().constData());
    std::fflush(m_out);
    m_drawn = true;
}
