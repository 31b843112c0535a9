// The screen host: switches whole screens by name. A switch is deferred to the
// event loop, so the caller's code (often the old screen's own) finishes first;
// requests made before it happens collapse into one switch to the latest name.
// The old screen's routines are cancelled before the screen itself goes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

#include "ui/shell/screen.h"

class QGraphicsScene;

namespace vesko {

class ScreenHost : public QObject {
    Q_OBJECT
  public:
    using Factory = std::function<Screen*()>;

    explicit ScreenHost(QGraphicsScene* scene, QObject* parent = nullptr);

    // Registers the builder of a screen name (replacing an earlier one).
    void add(const QString& name, Factory factory);
    // A builder is registered for the name.
    bool knows(const QString& name) const { return _factories.count(name) > 0; }
    // Asks for a switch to a fresh screen of that name; false (nothing asked)
    // for an unknown name.
    bool change_screen(const QString& name);
    // The current screen, or nullptr.
    Screen* current() const { return _current; }
    // The current screen's name; "" before the first switch.
    QString current_name() const { return _current ? _current->name() : QString(); }
    // A switch has been asked for and not yet made.
    bool pending() const { return !_pending.isEmpty(); }

  signals:
    // After a new screen has been put in the scene.
    void screen_changed(const QString& name);

  private:
    void switch_now();

    QGraphicsScene* _scene;
    std::map<QString, Factory> _factories;
    QPointer<Screen> _current;
    QString _pending;
};

}  // namespace vesko
