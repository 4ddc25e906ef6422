#pragma once

#include "device/framedecoder.h"
#include "link/frameobserver.h"

#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class CTrafficFeed;
class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QToolBar;

// The "Обмен" tab of the message pane: every frame the links report, decoded, newest last.
// Keeps the last MAX_FRAMES frames; pause holds new frames back until it is released, the device
// filter and "hex only" redraw what is kept.
class CTrafficPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr size_t MAX_FRAMES = 20000;
    static constexpr int APPEND_INTERVAL_MS = 50;

    explicit CTrafficPane(QWidget* parent = nullptr);
    ~CTrafficPane() override;

    // Takes frames as the feed hands them over (also the way tests put frames in); they are
    // shown within APPEND_INTERVAL_MS, or at once by FlushIncoming.
    void AddFrames(std::vector<SLinkFrame>&& frames);
    void FlushIncoming();

    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    void SetHexOnly(bool hexOnly);
    // An empty text shows every device.
    void SetDeviceFilter(const QString& device);
    void Clear();
    // Writes the text shown (UTF-8); false when the file cannot be written.
    bool SaveTo(const QString& path) const;

    // Frames kept (those still on their way to the view included).
    size_t FrameCount() const { return m_frames.size() + m_incoming.size(); }
    QStringList Devices() const;
    QString Text() const;
    QPlainTextEdit* View() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The context menu: pause, clear, copy, save, hex only.
    QMenu* CreateContextMenu(QWidget* parent);

private:
    struct SShown
    {
        SLinkFrame frame;
        SFrameText text;
        int lines = 0;  // lines it takes in the view (0 when the filter hides it)
    };
    void ShowFrames(std::vector<SLinkFrame>&& frames);
    bool Passes(const SLinkFrame& frame) const;
    int Append(SShown& shown, QStringList& out) const;
    void Redraw();
    void DropOldest();
    void AskSave();

    std::shared_ptr<CTrafficFeed> m_feed;
    std::deque<SShown> m_frames;
    std::vector<SLinkFrame> m_incoming;  // waiting for the append timer
    QTimer m_appendTimer;
    std::vector<SLinkFrame> m_held;  // frames that came while paused
    QPlainTextEdit* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QComboBox* m_devices = nullptr;
    QAction* m_pause = nullptr;
    QAction* m_hex = nullptr;
    bool m_paused = false;
    bool m_hexOnly = false;
    QString m_filter;
};
