// The feel service: gives the whole program its feel without any screen
// asking. Every button and card image is decorated as it enters the scene
// (hover, press and click animations and sounds, card tilt and glow); new
// screens fade in from dark; dialogs animate in and leave a brief dark flash;
// panels can pop in; the custom cursors and F11. Process-wide, main loop only.
//
// Watching: QGraphicsScene has no "item added" signal, so the kit's own items
// (every kind of button, ArtRect, the dialog root) report themselves through
// Watch when they enter a scene; the service queues them and decorates them
// after the current event-loop pass, when the screen has finished building.
#pragma once

#include <QColor>
#include <QCursor>
#include <QEasingCurve>
#include <QVector3D>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

class QGraphicsItem;
class QGraphicsObject;
class QGraphicsScene;
class QGraphicsWidget;

namespace vesko {

class ShellView;

class Juice {
  public:
    Juice() = delete;

    // Card frame family -> glow colour, in this order.
    static const std::array<std::pair<std::string_view, std::string_view>, 5> FAMILY_COLOR;
    // Largest tilt of a card toward the pointer, in degrees.
    static constexpr double TILT = 6;
    // The cursor image: two 16 x 16 cells (arrow, pointing hand), relative to the resource folder.
    static constexpr const char* CURSOR = "ui/ui_cursor.png";

    // Start-up: watch the kit's items, load the preferences, apply the window
    // mode, install the cursors (with a display), take F11 and fade in every
    // new screen of `view`. Again with another view: moves to that view.
    static void start(ShellView* view);
    // Stops watching and fading; the platform's cursors come back.
    static void stop();
    // The service runs.
    static bool running();

    // Pop-in of a panel already on screen: from transparent at 0.94 to opaque at 1.
    static void pop(QGraphicsWidget* panel);
    // Entrance of a dialog built by Ui::modal_root: the dimmer fades in, the panel pops.
    static void modal(QGraphicsWidget* root);
    // A dialog left `scene`: a veil of black at 0.55 on layer 89 fades over 0.18 s
    // at the end of this frame, while the service runs.
    static void modal_closed(QGraphicsScene* scene);
    // A full-screen veil of `color` at z-value `z`, ignoring the mouse, fading
    // to transparent over `seconds` and then removed. Returns it.
    static QGraphicsObject* veil(QGraphicsScene* scene, QColor color, double z, double seconds);

    // The installed cursor of a shape (Qt::ArrowCursor or Qt::PointingHandCursor).
    static QCursor cursor(Qt::CursorShape shape);
    // The glow of a decorated card, once it has been hovered (nullptr before).
    static QGraphicsObject* glow_of(QGraphicsItem* card);

    // What an animation moves; unset fields stay as they are.
    struct Target {
        std::optional<double> scale;
        std::optional<double> rotation;
        std::optional<QVector3D> tint;
    };
    // Moves the listed properties of `o` together over `seconds`, stopping the
    // animation already running on it. Scale and rotation are about its centre.
    static void animate(QGraphicsObject* o, const Target& t, double seconds, QEasingCurve curve);
};

}  // namespace vesko
