/*
 * Shows link frames as text in a read-only monospace view, with pause, clear, copy, save,
 * bytes-only and per-device filter controls. Batches from CTrafficFeed collect in m_incoming, and
 * a single-shot timer passes them to ShowFrames at most once every APPEND_INTERVAL_MS. ShowFrames
 * decodes each frame once, appends the lines that pass the filter, and records in m_frames how
 * many lines each frame took. DropOldest uses those counts to cut the oldest text once more than
 * MAX_FRAMES are kept. While paused, frames wait in m_held; changing bytes-only mode or the filter
 * rebuilds the whole text from m_frames.
 */
#include "shell/trafficpane.h"

#include "shell/trafficfeed.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Combo entry 0, meaning no filter; Devices skips it.
const QString ALL_DEVICES = QStringLiteral("Все устройства");
// Frames whose source names no device are grouped under this name, so they can still be filtered.
const QString NO_DEVICE = QStringLiteral("Линия");

// The plain text view with the pane's own context menu.
class CTrafficView : public QPlainTextEdit
{
public:
    CTrafficView(CTrafficPane* pane, QWidget* parent) : QPlainTextEdit(parent), m_pane(pane) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The pane builds the menu so it can include the pane's pause and bytes-only actions. The
        // menu is deleted once exec returns.
        QMenu* menu = m_pane->CreateContextMenu(this);
        menu->exec(event->globalPos());
        delete menu;
    }

private:
    CTrafficPane* m_pane;
};

QString DeviceOf(const SLinkFrame& frame)
{
    return frame.source.device.isEmpty() ? NO_DEVICE : frame.source.device;
}

}  // namespace

CTrafficPane::CTrafficPane(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pause = m_toolBar->addAction(QStringLiteral("Пауза"));
    m_pause->setCheckable(true);
    connect(m_pause, &QAction::toggled, this, &CTrafficPane::SetPaused);
    connect(m_toolBar->addAction(QStringLiteral("Очистить")), &QAction::triggered, this, &CTrafficPane::Clear);
    connect(m_toolBar->addAction(QStringLiteral("Копировать")), &QAction::triggered, this, [this] { m_view->copy(); });
    connect(m_toolBar->addAction(QStringLiteral("Сохранить…")), &QAction::triggered, this, &CTrafficPane::AskSave);
    m_hex = m_toolBar->addAction(QStringLiteral("Только байты"));
    m_hex->setCheckable(true);
    connect(m_hex, &QAction::toggled, this, &CTrafficPane::SetHexOnly);
    m_toolBar->addSeparator();
    m_devices = new QComboBox(m_toolBar);
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_devices->addItem(ALL_DEVICES);
    m_toolBar->addWidget(m_devices);
    // Index 0, or -1 when the combo is empty, clears the filter; any other index filters on that
    // item's text.
    connect(m_devices, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetDeviceFilter(index <= 0 ? QString() : m_devices->itemText(index)); });
    layout->addWidget(m_toolBar);

    m_view = new CTrafficView(this, this);
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setUndoRedoEnabled(false);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_view->setFont(mono);
    layout->addWidget(m_view);

    m_appendTimer.setSingleShot(true);
    m_appendTimer.setInterval(APPEND_INTERVAL_MS);
    connect(&m_appendTimer, &QTimer::timeout, this, &CTrafficPane::FlushIncoming);
    // The destructor detaches this feed, so no batch reaches a destroyed pane.
    m_feed = CTrafficFeed::Start(this, [this](std::vector<SLinkFrame>&& frames) { AddFrames(std::move(frames)); });
}

CTrafficPane::~CTrafficPane()
{
    m_feed->Detach();
}

bool CTrafficPane::Passes(const SLinkFrame& frame) const
{
    return m_filter.isEmpty() || DeviceOf(frame) == m_filter;
}

int CTrafficPane::Append(SShown& shown, QStringList& out) const
{
    // lines is reset first, so a filtered-out frame counts zero lines. DropOldest relies on that
    // when it cuts text.
    shown.lines = 0;
    if (!Passes(shown.frame))
        return 0;
    // Example: a frame whose text gives three lines adds three entries to out and records lines =
    // 3.
    const QStringList lines = FrameTextLines(shown.text, m_hexOnly);
    out << lines;
    shown.lines = static_cast<int>(lines.size());
    return shown.lines;
}

void CTrafficPane::AddFrames(std::vector<SLinkFrame>&& frames)
{
    // A busy line sends batches far more often than the view needs to change: they are shown
    // together at most every APPEND_INTERVAL_MS, each append costing the view about the same.
    for (SLinkFrame& f : frames)
        m_incoming.push_back(std::move(f));
    // The single-shot timer starts only when it is idle. A steady stream is therefore flushed once
    // per interval, not delayed again by each new batch.
    if (!m_appendTimer.isActive())
        m_appendTimer.start();
}

void CTrafficPane::FlushIncoming()
{
    // std::exchange hands over the collected frames and leaves m_incoming empty for the next
    // interval.
    ShowFrames(std::exchange(m_incoming, {}));
}

void CTrafficPane::ShowFrames(std::vector<SLinkFrame>&& frames)
{
    if (m_paused) {
        for (SLinkFrame& f : frames)
            m_held.push_back(std::move(f));
        // Example: with MAX_FRAMES + 5 frames held, the first 5 are erased, so only the newest
        // MAX_FRAMES wait.
        if (m_held.size() > MAX_FRAMES)
            m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_held.size() - MAX_FRAMES));
        return;
    }
    QStringList out;
    for (SLinkFrame& f : frames) {
        const QString device = DeviceOf(f);
        // A device name is added to the filter list the first time one of its frames is shown.
        // Frames held during a pause are listed only after resuming.
        if (m_devices->findText(device) < 0)
            m_devices->addItem(device);
        // The frame is decoded once here and its text kept, so Redraw can reformat without
        // decoding again.
        SShown shown{std::move(f), {}, 0};
        shown.text = DecodeFrame(shown.frame);
        Append(shown, out);
        // Every frame is kept, including those the filter hides, so a later filter change can show
        // them.
        m_frames.push_back(std::move(shown));
    }
    // The view follows new frames while it shows the newest; across, it stays where it was.
    QScrollBar* bar = m_view->verticalScrollBar();
    // The scroll state is read before appending, because appending moves the maximum.
    const bool atEnd = bar->value() == bar->maximum();
    const int across = m_view->horizontalScrollBar()->value();
    if (!out.isEmpty())
        m_view->appendPlainText(out.join(QLatin1Char('\n')));
    // DropOldest runs after the append, so the line counts it removes refer to text already in the
    // view.
    DropOldest();
    // Following the newest frames stops while text is selected, so cursor moves don't clear the
    // selection.
    if (atEnd && !m_view->textCursor().hasSelection()) {
        // The cursor waits at the start of the last line, so that the view never scrolls
        // across to the end of a long one.
        QTextCursor cursor(m_view->document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock);
        m_view->setTextCursor(cursor);
        bar->setValue(bar->maximum());
    }
    // The horizontal position saved before the append is restored after any cursor move.
    m_view->horizontalScrollBar()->setValue(across);
}

void CTrafficPane::DropOldest()
{
    if (m_frames.size() <= MAX_FRAMES)
        return;
    int lines = 0;
    while (m_frames.size() > MAX_FRAMES) {
        // Frames leave from the front in display order, and their summed line counts give the
        // number of blocks to cut from the start. Example: dropping frames of 2 and 3 lines
        // removes the first 5 lines.
        lines += m_frames.front().lines;
        m_frames.pop_front();
    }
    // When every dropped frame was filtered out, the text does not change.
    if (lines == 0)
        return;
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::Start);
    // Moving by whole blocks from the start also selects each line's line break, so the remaining
    // text begins on a full line.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, lines);
    cursor.removeSelectedText();
}

void CTrafficPane::Redraw()
{
    QStringList out;
    for (SShown& shown : m_frames)
        Append(shown, out);
    m_view->setPlainText(out.join(QLatin1Char('\n')));
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    m_view->setTextCursor(cursor);
    // After a redraw the view shows the newest line at the leftmost column.
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    m_view->horizontalScrollBar()->setValue(0);
}

void CTrafficPane::SetPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    // Checking the action keeps it in step when this is called from code. The toggled signal it
    // emits re-enters here and stops at the equality check.
    m_pause->setChecked(paused);
    if (!paused)
        ShowFrames(std::exchange(m_held, {}));
}

void CTrafficPane::SetHexOnly(bool hexOnly)
{
    if (m_hexOnly == hexOnly)
        return;
    m_hexOnly = hexOnly;
    // As with pause, the re-entry from toggled stops at the equality check.
    m_hex->setChecked(hexOnly);
    Redraw();
}

void CTrafficPane::SetDeviceFilter(const QString& device)
{
    if (m_filter == device)
        return;
    m_filter = device;
    // For a device not in the combo, the selection stays as it is, but the filter still applies.
    const int index = device.isEmpty() ? 0 : m_devices->findText(device);
    if (index >= 0)
        m_devices->setCurrentIndex(index);
    Redraw();
}

void CTrafficPane::Clear()
{
    // Queued, shown and held frames are all dropped; the device names in the combo stay.
    m_incoming.clear();
    m_frames.clear();
    m_held.clear();
    m_view->clear();
}

QStringList CTrafficPane::Devices() const
{
    QStringList devices;
    // Starts at 1 to skip the all-devices entry.
    for (int i = 1; i < m_devices->count(); ++i)
        devices << m_devices->itemText(i);
    return devices;
}

QString CTrafficPane::Text() const
{
    return m_view->toPlainText();
}

bool CTrafficPane::SaveTo(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A final newline is added; success requires every byte to be written.
    const QByteArray bytes = (Text() + QLatin1Char('\n')).toUtf8();
    return file.write(bytes) == bytes.size();
}

void CTrafficPane::AskSave()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить обмен"), QStringLiteral("обмен.txt"),
                                                      QStringLiteral("Текст (*.txt)"));
    if (path.isEmpty())
        return;
    if (!SaveTo(path))
        QMessageBox::warning(this, QStringLiteral("Ошибка"), QStringLiteral("Не удалось записать файл %1").arg(path));
}

QMenu* CTrafficPane::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The pane's own pause and bytes-only actions are reused, so the menu shows and changes their
    // checked state.
    menu->addAction(m_pause);
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("Очистить"));
    QAction* copy = menu->addAction(QStringLiteral("Копировать"));
    // Copy is offered only while text is selected in the view.
    copy->setEnabled(m_view->textCursor().hasSelection());
    QAction* save = menu->addAction(QStringLiteral("Сохранить…"));
    menu->addSeparator();
    menu->addAction(m_hex);
    connect(clear, &QAction::triggered, this, &CTrafficPane::Clear);
    connect(copy, &QAction::triggered, m_view, &QPlainTextEdit::copy);
    connect(save, &QAction::triggered, this, &CTrafficPane::AskSave);
    return menu;
}
