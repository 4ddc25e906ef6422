#pragma once

#include "operations/operationframe.h"

#include <cstdio>
#include <mutex>

// An operation frame for the terminal: the operation and detail texts (the archive read's
// remaining-time estimate included) and the progress count go to stderr on one rewritten
// line while stderr is a terminal, and not at all otherwise.
class CTerminalProgressFrame : public COperationFrame
{
public:
    CTerminalProgressFrame(IMessageSink* sink, bool show, FILE* out = stderr);
    ~CTerminalProgressFrame() override;

protected:
    void OnOperationText(const QString& text) override;
    void OnDetailText(const QString& text) override;
    void OnShowProgress(bool show) override;
    void OnProgressRange(int low, int high) override;
    void OnProgressPos(int pos) override;
    void OnEnded(int resultCode) override;

private:
    void Redraw();

    FILE* m_out;
    bool m_show;
    bool m_drawn = false;
    std::mutex m_mutex;
    QString m_op;
    QString m_detail;
    bool m_bar = false;
    int m_high = 0;
    int m_pos = 0;
};
