// Builders every screen uses: a label and a button with the shared defaults,
// the modal frame in which every dialog is built, and the settings dialog
// ("Ajustes"). Also the design size of every screen. A static class.
#pragma once

#include <QGraphicsWidget>
#include <functional>

#include "ui/kit/art.h"
#include "ui/kit/fx.h"
#include "ui/kit/widgets.h"

class QGraphicsScene;

namespace vesko {

// The full-screen top of a dialog: it stops the mouse so nothing behind it
// can be clicked; discarding it closes the dialog. On entering a scene it
// runs the feel service's entrance once; on leaving it, the exit veil.
class ModalRoot : public QGraphicsWidget {
    Q_OBJECT
  public:
    explicit ModalRoot(QGraphicsItem* parent = nullptr);
    ~ModalRoot() override;
    // Closes the dialog: hides it now and discards it from the event loop.
    void close();

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void wheelEvent(QGraphicsSceneWheelEvent* e) override;

  private:
    void left(QGraphicsScene* scene);
    QGraphicsScene* _scene = nullptr;
    bool _entered = false;
};

// A dialog as modal_root gives it: the root to add somewhere, the list to fill.
struct Modal {
    ModalRoot* root = nullptr;
    ListBox* vb = nullptr;
};

class Ui {
  public:
    Ui() = delete;

    static constexpr double W = 1920;
    static constexpr double H = 1080;

    // A plain-text label of that size and colour; wrapping between words; at least min_w wide.
    static Label* label(const QString& text, int size = 24, QColor color = Art::pal("hueso"),
                        bool wrap = false, double min_w = 0);
    // A button with that tooltip, font size and minimum height.
    static Button* button(const QString& text, const QString& tip = QString(), int size = 26,
                          double min_h = 56);
    // A dialog frame: root (dimmer, then a centring container holding a panel
    // at least `width` wide) and the panel's vertical list (spacing 14).
    static Modal modal_root(double width = 760);
    // The settings dialog, already added to `parent`; with on_exit it also
    // offers to leave the match. Returns its root.
    static ModalRoot* settings(QGraphicsItem* parent, const OverlaySet& overlays = OverlaySet(),
                               std::function<void()> on_exit = {});
};

}  // namespace vesko
