/*
 * Builds the shared dialog frame and follows its life in a scene. Ui::modal_root makes the root,
 * dimmer, panel and list, and the caller places the root and fills the list. ModalRoot then
 * watches its own scene changes to tell Juice when the dialog enters and leaves.
 */
#include "ui/kit/ui.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QTimer>
#include <cmath>

#include "ui/kit/juice.h"

namespace vesko {

ModalRoot::ModalRoot(QGraphicsItem* parent) : QGraphicsWidget(parent) {
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);  // nothing behind lights up either
    setMinimumSize(Ui::W, Ui::H);
    setMaximumSize(Ui::W, Ui::H);
    setGeometry(0, 0, Ui::W, Ui::H);
}

ModalRoot::~ModalRoot() {
    // Reported here because the itemChange override no longer runs once the base destructors
    // start. A root already taken out of its scene has none now, so it is not reported twice.
    if (scene()) left(scene());
}

void ModalRoot::close() {
    // Deletion waits for the event loop, so a handler of a button inside the dialog can call this
    // and still return.
    hide();
    deleteLater();
}

void ModalRoot::left(QGraphicsScene* scene) {
    Juice::modal_closed(scene);
}

QVariant ModalRoot::itemChange(GraphicsItemChange change, const QVariant& value) {
    // This change arrives before the move, while scene() is still the old one; after a removal it
    // is null, so the old scene must be remembered here.
    if (change == ItemSceneChange) _scene = scene();
    if (change == ItemSceneHasChanged) {
        if (scene() && !_entered) {
            _entered = true;
            // At the end of this frame, when the caller has filled the dialog.
            QTimer::singleShot(0, this, [this] { Juice::modal(this); });
        } else if (!scene() && _scene) {
            left(_scene);
        }
    }
    return QGraphicsWidget::itemChange(change, value);
}

void ModalRoot::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    e->accept();  // the dimmed area stops the click and keeps the dialog open
}

void ModalRoot::wheelEvent(QGraphicsSceneWheelEvent* e) {
    e->accept();
}

Label* Ui::label(const QString& text, int size, QColor color, bool wrap, double min_w) {
    return new Label(text, size, color, wrap, min_w);
}

Button* Ui::button(const QString& text, const QString& tip, int size, double min_h) {
    auto* b = new Button(text, size, min_h);
    b->set_tip(tip);
    return b;
}

Modal Ui::modal_root(double width) {
    Modal m;
    m.root = new ModalRoot();
    auto* dimmer = new QGraphicsRectItem(0, 0, W, H, m.root);
    dimmer->setBrush(QColor(0, 0, 0, qRound(0.62 * 255)));
    dimmer->setPen(Qt::NoPen);
    // The dimmer and the centring container take no buttons, so clicks on them fall through to the
    // root, which accepts them.
    dimmer->setAcceptedMouseButtons(Qt::NoButton);

    auto* centre = new QGraphicsWidget(m.root);
    centre->setAcceptedMouseButtons(Qt::NoButton);
    centre->setGeometry(0, 0, W, H);

    // The panel keeps its preferred size (its layout resizes it as rows come)
    // and the centre follows it.
    auto* panel = new Panel(centre);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    panel->setMinimumWidth(width);
    m.vb = new ListBox(Qt::Vertical, 14);
    panel->set_content(m.vb);
    // Connected before the resize below, so that the first size also centres the panel: 760 wide
    // gives x = (1920 - 760) / 2 = 580. Rounding keeps it on whole units.
    QObject::connect(panel, &QGraphicsWidget::geometryChanged, centre, [panel] {
        panel->setPos(std::round((W - panel->size().width()) / 2),
                      std::round((H - panel->size().height()) / 2));
    });
    panel->resize(panel->effectiveSizeHint(Qt::PreferredSize));
    return m;
}

}  // namespace vesko
