// The hook through which the kit's own items tell the feel service that they
// entered a scene. QGraphicsScene says nothing when an item is added, so
// buttons, card images and dialog roots report themselves; the service sets
// the hook while it runs, and nothing is reported before or after.
#pragma once

#include <functional>

class QGraphicsObject;

namespace vesko {

struct Watch {
    // Called with every kit item that enters a scene; empty while no service runs.
    inline static std::function<void(QGraphicsObject*)> added;

    // Reports `item` to the hook, if one is set.
    static void notice(QGraphicsObject* item) {
        if (added) added(item);
    }
};

}  // namespace vesko
