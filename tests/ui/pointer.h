// Synthetic mouse and keys for kit tests: events go to the view's viewport at
// the window point of a design-space position, as a person's would.
#pragma once

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vesko::testing {

// The scene point at the centre of an item.
inline QPointF centre_of(const QGraphicsItem* i) {
    return i->mapToScene(i->boundingRect().center());
}

class Pointer {
  public:
    explicit Pointer(QGraphicsView& view) : _view(view) {}

    void move(QPointF scene_pos) { send(QEvent::MouseMove, scene_pos, Qt::NoButton); }
    void press(QPointF scene_pos) {
        _buttons = Qt::LeftButton;
        send(QEvent::MouseButtonPress, scene_pos, Qt::LeftButton);
    }
    void release(QPointF scene_pos) {
        _buttons = Qt::NoButton;
        send(QEvent::MouseButtonRelease, scene_pos, Qt::LeftButton);
    }
    void click(QPointF scene_pos) {
        move(scene_pos);
        press(scene_pos);
        release(scene_pos);
    }
    // One key press and release, with the text it types.
    void key(int key, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&_view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&_view, &up);
    }
    // Types every character of `text` as its own key press.
    void type(const QString& text) {
        for (const QChar c : text) key(0, QString(c));
    }

  private:
    void send(QEvent::Type type, QPointF scene_pos, Qt::MouseButton button) {
        QWidget* vp = _view.viewport();
        const QPointF p = _view.mapFromScene(scene_pos);
        QMouseEvent e(type, p, vp->mapToGlobal(p), button, _buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    QGraphicsView& _view;
    Qt::MouseButtons _buttons = Qt::NoButton;
};

}  // namespace vesko::testing
