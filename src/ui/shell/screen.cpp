#include "ui/shell/screen.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include "ui/shell/shell_view.h"

namespace vesko {

Screen::Screen(const QString& name) {
    setObjectName(name);
    setFlag(QGraphicsItem::ItemHasNoContents);
}

// Routines go before the items they may point at.
Screen::~Screen() {
    _routines.clear();
}

ScreenHost* Screen::host() const {
    if (!scene()) return nullptr;
    for (QGraphicsView* v : scene()->views())
        if (auto* sv = qobject_cast<ShellView*>(v)) return &sv->host();
    return nullptr;
}

}  // namespace vesko
