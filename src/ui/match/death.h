// Death: watches the events of a match in order and, when a player is
// eliminated, writes the one sentence that says who or what did it (a rival
// and the cards of the killing play, a Pulso, a reflected blow, the Devil's
// hunger, the law, a curse, the casino, a doubt, an annulled skill, the
// player's own play, or plain lack of souls). Plain C++; it never changes the match.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace vesko {

class Death {
  public:
    // A seat -> its display name.
    using Who = std::function<std::string(int)>;

    // Takes one event; the elimination sentence for an "eliminated" event,
    // else "". `me` is the local player's seat (-1 none): it picks the second
    // person. `sees`: for a "skill" event, whether its card may be named.
    std::string feed(const Json& e, const Who& who, int me, bool sees);

  private:
    struct Play {
        int player = -1;
        std::string card;
        std::vector<std::string> skills;
    };
    std::string _sentence(int p, const Who& who, int me) const;

    std::optional<Play> _play;       // the last card played, until the next turn
    std::optional<Json> _context;    // what can explain a loss no rival dealt
    bool _pulso = false;             // the context is a Pulso just settled
    std::set<int> _eye_for_eye;      // seats holding an open Ojo por Ojo
    std::map<int, int> _curse_by;    // cursed seat -> who cast the Maldición
    int _reflector = -1;             // seat of the last reflect, until the next turn or play
    std::optional<Json> _last_blow;  // the last damage of the match
    std::string _law;                // text of the last law
};

}  // namespace vesko
