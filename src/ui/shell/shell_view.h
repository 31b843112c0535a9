// The client's one window: a QGraphicsView (on an OpenGL viewport when asked)
// showing the 1920 x 1080 design-space scene scaled to the window with its
// aspect kept, the screen host, and the global keys that act on any screen.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <functional>
#include <map>

#include "ui/shell/screen_host.h"

namespace vesko {

class ShellView : public QGraphicsView {
    Q_OBJECT
  public:
    // With `gl`, the viewport is a QOpenGLWidget and the screen passes run.
    explicit ShellView(bool gl, QWidget* parent = nullptr);

    // The host of this window's screens.
    ScreenHost& host() { return *_host; }
    // The 1920 x 1080 design-space scene.
    QGraphicsScene& design() { return _scene; }
    // A global key: pressed, not a repeat, on any screen; the press is consumed.
    void on_key(int key, std::function<void()> action);
    // What the window shows now, as the screen has it (QScreen::grabWindow).
    QImage grab_screen() const;

  signals:
    // A frame of the scene has just been painted into the viewport.
    void drawn();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QGraphicsScene _scene;
    ScreenHost* _host;
    std::map<int, std::function<void()>> _keys;
};

}  // namespace vesko
