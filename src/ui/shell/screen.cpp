#include "ui/shell/screen.h"

namespace vesko {

Screen::Screen(const QString& name) {
    setObjectName(name);
    setFlag(QGraphicsItem::ItemHasNoContents);
}

// Routines go before the items they may point at.
Screen::~Screen() {
    _routines.clear();
}

}  // namespace vesko
