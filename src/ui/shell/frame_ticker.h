// The one per-frame signal of the client: animations that are not tweens and
// the screen passes repaint from it. Process-wide; the shell view starts it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace vesko {

class FrameTicker : public QObject {
    Q_OBJECT
  public:
    // The process-wide ticker (created on first use, stopped until start()).
    static FrameTicker& instance();
    // Starts ticking at about 60 frames per second.
    void start();
    // Stops ticking; seconds() keeps counting.
    void stop();
    // Seconds since the ticker was first started (0 before).
    double seconds() const;
    // Frames ticked so far.
    qint64 frames() const { return _frames; }

  signals:
    // Once per frame, with the seconds since the previous frame.
    void frame(double dt);

  private:
    FrameTicker();
    QTimer _timer;
    QElapsedTimer _clock;
    double _last = 0;
    qint64 _frames = 0;
};

}  // namespace vesko
