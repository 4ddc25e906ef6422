#pragma once

#include <QBasicTimer>
#include <QWidget>

// The small animation on top of an operation's progress window, drawn by us: the computer
// and the regulator with data running between them (clip 1), or a turning wait sign
// (clip 2). Colours follow the palette, so it reads in every look.
class COpAnimation : public QWidget
{
    Q_OBJECT
public:
    enum EClip : int
    {
        CLIP_NONE = 0,
        CLIP_EXCHANGE = 351,
        CLIP_WAIT = 352,
    };

    explicit COpAnimation(QWidget* parent = nullptr);

    // Opens a clip by its resource number; false for a number that has no clip.
    bool Open(int clip);
    int GetClip() const { return m_clip; }
    // Plays the clip endlessly from its first frame.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }
    int GetFrame() const { return m_frame; }
    static int FrameCount(int clip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void PaintExchange(class QPainter& p);
    void PaintWait(class QPainter& p);

    QBasicTimer m_timer;
    int m_clip = CLIP_NONE;
    int m_frame = 0;
};
