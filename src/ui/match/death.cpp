/*
 * Turns the stream of match events into one Spanish sentence on who or what eliminated a player.
 * feed() keeps a small memory of the play, the context, the last blow, curses and pacts, and
 * writes nothing until an "eliminated" event makes it call _sentence(), which just reads that
 * memory. Events must come in the order they happened: a new turn or play wipes the play and the
 * context, and a blow has to arrive before the elimination it caused. The answer is sought first
 * in a rival's blow, then in the context, then in the player's own play.
 */
#include "ui/match/death.h"

#include <fmt/printf.h>

#include "core/card_text.h"
#include "core/casino_text.h"

namespace vesko {

namespace {

// A missing key or a value that is not a boolean reads as false, so the number 1 does not count as
// set.
bool flag(const Json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_boolean() && it->get<bool>();
}

std::string casino_name(const std::string& id) {
    const auto& names = CasinoText::NAME();
    const auto it = names.find(id);
    return it == names.end() ? std::string("Casino") : std::string(it->second);
}

}  // namespace

std::string Death::feed(const Json& e, const Who& who, int me, bool sees) {
    if (!e.is_object()) return {};
    const std::string t = text_of(e, "t");
    const int p = int_of(e, "player", -1);
    if (t == "turn") {
        // Curses, open pacts, the last blow and the law are kept, as they can matter beyond the
        // turn they came in.
        _play.reset();
        _context.reset();
        _pulso = false;
        _reflector = -1;
    } else if (t == "play") {
        _play = Play{p, text_of(e, "card"), {}};
        _context.reset();
        _pulso = false;
        _reflector = -1;
        // Stored apart from the play because a curse can kill after that play is forgotten. A
        // second curse on the same target replaces the first caster.
        if (_play->card == "maldicion") _curse_by[int_of(e, "target", -1)] = p;
    } else if (t == "skill") {
        const std::string card = text_of(e, "card");
        // A skill joins the play only if the same player made it, it is not marked as flash and
        // its card may be known here; otherwise the sentence would reveal a hidden card.
        if (_play && _play->player == p && !flag(e, "flash") && !card.empty() && (sees || p == me))
            _play->skills.push_back(card);
    } else if (t == "reflect") {
        // The Chivo and the Vudú send blows on too; only the Espejo's blow back
        // is the reflector's, and the engine's sentence is what tells them apart.
        const std::string msg = text_of(e, "msg");
        if (msg.empty() || msg.find("Espejo Roto") != std::string::npos) _reflector = p;
    } else if (t == "law") {
        _law = text_of(e, "text");
    } else if (t == "hunger" || t == "law_damage" || t == "curse" || t == "duda" || t == "skill_annul" ||
               t == "casino_bet" || t == "duel_end") {
        _context = e;
        _pulso = false;
    } else if (t == "casino_start") {
        // A bet already noted is kept, since it names the player behind the loss and the bare
        // start of a game would overwrite that.
        if (!_context || text_of(*_context, "t") != "casino_bet") {
            _context = e;
            _pulso = false;
        }
    } else if (t == "pact_open") {
        if (text_of(e, "pact") == "ojoporojo") _eye_for_eye.insert(p);
    } else if (t == "pact_resolve") {
        const std::string pact = text_of(e, "pact");
        if (pact == "ojoporojo") _eye_for_eye.erase(p);
        if (pact == "pulso") {
            // A Pulso and a context exclude each other: setting one clears the other, so the later
            // event is the one that explains the loss.
            _context.reset();
            _pulso = true;
        }
    } else if (t == "damage") {
        _last_blow = e;
    } else if (t == "eliminated") {
        return _sentence(p, who, me);
    }
    return {};
}

std::string Death::_sentence(int p, const Who& who, int me) const {
    const bool mine = p == me;
    const std::string open = mine ? std::string("Te eliminó ") : fmt::sprintf("A %s le eliminó ", who(p));
    const std::string own = mine ? "tu" : "su";
    int killer = -1;
    // The last blow counts only if it struck this very player; otherwise no killer is named and
    // the context decides.
    if (_last_blow && int_of(*_last_blow, "target", -1) == p) killer = int_of(*_last_blow, "src", -1);

    if (killer >= 0 && killer != p) {
        // The Pulso and the mirror are tested before the play, so a killer who also has a play on
        // record is not credited with its cards.
        if (_pulso) return open + fmt::sprintf("%s en un Pulso", who(killer));
        if (killer == _reflector) return open + fmt::sprintf("%s con Espejo Roto", who(killer));
        if (_play && _play->player == killer) {
            std::string cards = CardText::name_of(_play->card);
            // Skills are strung onto the card in the order they were used, as in "A Ana le eliminó
            // Luis con X + Y".
            for (const std::string& s : _play->skills) cards += " + " + CardText::name_of(s);
            if (_eye_for_eye.count(killer) && _play->card != "maldicion")
                cards += " + " + CardText::name_of("ojoporojo");
            return open + fmt::sprintf("%s con %s", who(killer), cards);
        }
        return open + who(killer);
    }

    // Reached without a rival's blow: the killer is unknown or is the player.
    if (_context) {
        const Json& c = *_context;
        const std::string t = text_of(c, "t");
        if (t == "hunger") return open + "el Hambre del Diablo";
        if (t == "law_damage") return open + "la Ley de la ronda" + (_law.empty() ? "" : ": " + _law);
        if (t == "curse") {
            const auto it = _curse_by.find(p);
            return it != _curse_by.end() ? open + fmt::sprintf("una Maldición de %s", who(it->second))
                                         : open + "una Maldición";
        }
        if (t == "casino_bet") {
            const int bettor = int_of(c, "player", -1);
            const std::string g = casino_name(text_of(c, "game"));
            if (bettor == p) return open + own + fmt::sprintf(" propia apuesta en el Casino (%s)", g);
            return open + fmt::sprintf("%s en el Casino (%s)", who(bettor), g);
        }
        if (t == "duel_end") {
            const int winner = int_of(c, "winner", -1);
            // Without a winner, or when the winner is the one eliminated, the casino itself gets
            // the blame.
            if (winner >= 0 && winner != p)
                return open + fmt::sprintf("%s en el Casino (%s)", who(winner),
                                           CardText::name_of(text_of(c, "pact")));
            return open + "el Casino";
        }
        if (t == "casino_start") return open + "el Casino";
        if (t == "duda") {
            const int doubter = int_of(c, "player", -1);
            // The event's player is the doubter. If the doubter is the one who fell, the doubt was
            // wrong; otherwise the fallen player's bluff was exposed.
            if (doubter == p)
                return open + fmt::sprintf("dudar de %s sin motivo", who(int_of(c, "target", -1)));
            return open + fmt::sprintf("un farol descubierto por %s", who(doubter));
        }
        if (t == "skill_annul")
            return open + (mine ? "tu propia Habilidad, vuelta en tu contra"
                                : "su propia Habilidad, vuelta en su contra");
    }

    // Each kind of context that feed() stores has returned by now, so a player's own play is
    // blamed only when there is no context.
    if (_play && _play->player == p)
        return open + own + fmt::sprintf(" propia jugada (%s)", CardText::name_of(_play->card));
    return mine ? std::string("Te quedaste sin almas") : fmt::sprintf("%s se quedó sin almas", who(p));
}

}  // namespace vesko
