/*
 * Ties the scene, the viewport and the frame ticker together. Each tick asks the viewport for a
 * repaint, and paintEvent emits drawn once the base class has painted. Resizing recomputes one
 * uniform scale, and key presses look in the _keys map before they reach the scene.
 */
#include "ui/shell/shell_view.h"

#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/shell/frame_ticker.h"
#include "ui/shell/screen.h"

namespace vesko {

ShellView::ShellView(bool gl, QWidget* parent) : QGraphicsView(parent), _host(new ScreenHost(&_scene, this)) {
    _scene.setSceneRect(0, 0, Screen::W, Screen::H);
    _scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    // Must come before the ticker connection below: setViewport deletes the old viewport, and a
    // connection bound to that one would go with it.
    if (gl) setViewport(new QOpenGLWidget());
    setScene(&_scene);
    setWindowTitle(QStringLiteral("Vesko"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::black);
    // Pixel art: no smoothing. Passes read the whole frame, so repaint it whole.
    setRenderHint(QPainter::SmoothPixmapTransform, false);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMinimumSize(320, 180);
    auto& ticker = FrameTicker::instance();
    connect(&ticker, &FrameTicker::frame, viewport(), [this] { viewport()->update(); });
    ticker.start();
}

void ShellView::on_key(int key, std::function<void()> action) {
    _keys[key] = std::move(action);
}

QImage ShellView::grab_screen() const {
    QScreen* s = screen();
    if (!s) return {};
    return s->grabWindow(window()->winId()).toImage();
}

void ShellView::paintEvent(QPaintEvent* event) {
    QGraphicsView::paintEvent(event);
    emit drawn();
}

void ShellView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // fitInView leaves a margin; the design space must touch the window's edges.
    const double s = std::min(viewport()->width() / Screen::W, viewport()->height() / Screen::H);
    // The smaller ratio wins, so the whole design fits: a 1280 x 800 viewport gives min(0.667,
    // 0.741), a 1280 x 720 picture with 40 black pixels above and below.
    setTransform(QTransform::fromScale(s, s));
    centerOn(_scene.sceneRect().center());
}

void ShellView::keyPressEvent(QKeyEvent* event) {
    if (const auto it = _keys.find(event->key()); it != _keys.end()) {
        // Repeats of a registered key are swallowed as well, so holding it down neither reruns the
        // action nor reaches the screen.
        if (!event->isAutoRepeat()) it->second();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

}  // namespace vesko
