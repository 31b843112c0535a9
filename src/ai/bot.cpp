// The bot's entry point and its decisions outside the casino.
#include "ai/bot.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ai/bot_rules.h"
#include "core/casino/nuevos.h"
#include "core/skills.h"

namespace vesko {

namespace bot {

// Null when the seat index is outside the player list, so callers check the pointer before reading
// through it.
const ViewPlayer* Decision::me() const {
    return view.me >= 0 && view.me < int(view.players.size()) ? &view.players[view.me] : nullptr;
}

// Without a seat this gives 0, which the decisions below treat like the last souls: reaction()
// then uses full chance.
int Decision::souls() const {
    const ViewPlayer* p = me();
    return p ? p->souls : 0;
}

// Anything but an array gives an empty list, and entries that are not strings are dropped. The
// order is kept, because callers use the first entry or count positions.
std::vector<std::string> texts(const Json& list) {
    std::vector<std::string> out;
    if (list.is_array())
        for (const Json& v : list)
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

std::vector<int> ints(const Json& list) {
    std::vector<int> out;
    if (list.is_array())
        for (const Json& v : list)
            if (v.is_number()) out.push_back(v.get<int>());
    return out;
}

// The order of `actions` breaks ties. Without `card` the type alone decides; with it, an action
// that carries no card never matches.
std::optional<Action> first_of(const std::vector<Action>& actions, std::string_view type,
                               std::optional<std::string_view> card) {
    for (const Action& a : actions)
        if (a.type == type && (!card || a.card == *card)) return a;
    return std::nullopt;
}

// Compares the whole JSON value, so the result is the offered action itself and not a rebuilt one.
std::optional<Action> offered(const std::vector<Action>& actions, const Json& value) {
    for (const Action& a : actions)
        if (a.type == "choose" && a.value == value) return a;
    return std::nullopt;
}

}  // namespace bot

namespace {

using bot::choice;
using bot::Decision;
using bot::first_of;

// A table row. `id` is a view and owns nothing, so the tables are built from string literals,
// which outlive them.
struct Score {
    std::string_view id;
    double value;
};

// Starting scores of attacks, before target and style adjust them. They share a scale with the bar
// of 0.2 or 0.6 in _rule(); an attack missing here starts at 0.0.
constexpr std::array<Score, 13> BASE = {{{"garra", 3.0},
                                         {"guadana", 5.5},
                                         {"arana", 4.4},
                                         {"colmillo", 5.0},
                                         {"clavo", 3.6},
                                         {"rayo", 4.0},
                                         {"hoz", 3.0},
                                         {"enjambre", 4.2},
                                         {"garfio", 4.0},
                                         {"maldicion", 2.2},
                                         {"hacha", 5.2},
                                         {"juicio", 7.0},
                                         {"sangria", 3.5}}};

// Soul estimates that stand in for a rival's count when the view gives it as negative.
// _attack_score() uses 3.0 for a hint not listed.
constexpr std::array<Score, 3> HINT = {{{"alto", 5.0}, {"medio", 3.0}, {"bajo", 1.2}}};

// What a part is worth to the bot. Only "manos" and "ojos" reach the 4.0 that _pact_skill_score()
// asks for, and a part not listed counts 2.0.
constexpr std::array<Score, 5> PART_VALUE = {
    {{"oidos", 1.0}, {"olfato", 1.3}, {"lengua", 1.6}, {"manos", 4.0}, {"ojos", 5.0}}};

double lookup(const auto& table, std::string_view id, double fallback) {
    for (const Score& s : table)
        if (s.id == id) return s.value;
    return fallback;
}

double part_value(std::string_view part) {
    return lookup(PART_VALUE, part, 2.0);
}

// Attacks that make a hand dangerous: not the curse, the lightning or the judgement.
bool has_attack(const std::vector<Card>& hand) {
    // The result only steers pact scores: "ojoporojo" gains from an attack in hand, and
    // "rescision" wants none.
    return std::any_of(hand.begin(), hand.end(), [](Card c) {
        return c.is_attack() && c != "maldicion" && c != "rayo" && c != "juicio";
    });
}

// ---- pending decisions ----

std::optional<Action> reaction(const Decision& d) {
    const Json& p = d.pending();
    const int souls = d.souls();
    const int amount = int_of(p, "amount", 1);
    double chance = d.prudent() ? 0.9 : d.aggressive() ? 0.5 : 0.75;
    // A hit that would take the last souls, or any hit at 2 souls or fewer, overrides style.
    // Otherwise a hit of 1 halves the chance unless the bot is prudent: the middle style goes from
    // 0.75 to 0.375.
    if (amount >= souls || souls <= 2)
        chance = 1.0;
    else if (amount <= 1 && !d.prudent())
        chance /= 2;
    // Drawn before the options are looked at, so a reaction uses one draw even when there is
    // nothing to react with.
    const double r = d.draws.real();
    const auto options = bot::texts(p.value("options", Json::array()));
    if (r < chance && !options.empty()) {
        // The mirror is kept for hits of 2 or more; a smaller hit takes the first option, whatever
        // it is.
        const bool mirror =
            amount >= 2 && std::find(options.begin(), options.end(), "espejo") != options.end();
        const std::string defence = mirror ? "espejo" : options.front();
        // The same defence backed by "contrapeso" is preferred, but only without a meta card;
        // failing that, the first action with that defence.
        for (const Action& a : d.actions)
            if (a.type == "react" && a.card == defence && a.with == "contrapeso" && !a.meta) return a;
        return first_of(d.actions, "react", defence);
    }
    return first_of(d.actions, "decline");
}

// The option card that maximises `key` (its first), as a choice.
template <class Key>
std::optional<Action> best_card(const Decision& d, Key key) {
    // An empty `best` lets the first option in even when its key is 0. After that only a strictly
    // higher key replaces it: keys 2, 3, 3 give the second card. An id without a definition counts
    // 0.
    std::optional<std::string> best;
    int top = 0;
    for (const std::string& id : bot::texts(d.pending().value("options", Json::array()))) {
        const CardDef* def = Cards::def(id);
        const int k = def ? key(*def) : 0;
        if (!best || k > top) {
            best = id;
            top = k;
        }
    }
    if (!best) return std::nullopt;
    return choice(*best);
}

std::optional<Action> alliance(const Decision& d) {
    // Turned down before any draw is made, so this case leaves the random sequence untouched.
    if (int_of(d.pending(), "foe", -1) == d.view.me) return choice("rechazar");
    const double chance = d.aggressive() ? 0.65 : d.prudent() ? 0.3 : 0.5;
    return choice(d.draws.real() < chance ? "aceptar" : "rechazar");
}

std::optional<Action> stake_part(const Decision& d) {
    std::optional<std::string> best;
    double low = 0;
    for (const std::string& part : bot::texts(d.pending().value("options", Json::array()))) {
        // The cheapest part is staked. Each pact card in hand tied to the part adds 2.0: "oidos"
        // with one such card costs 3.0, so a free "olfato" at 1.3 goes first.
        double cost = part_value(part);
        for (Card c : d.view.hand)
            if (c.is_pact() && c.def().part == part) cost += 2.0;
        if (!best || cost < low) {
            best = part;
            low = cost;
        }
    }
    if (!best) return std::nullopt;
    return choice(*best);
}

std::optional<Action> doubt(const Decision& d) {
    const Json& p = d.pending();
    const std::string card = text_of(p, "card");
    // A card missing from COUNTS is taken to have one copy, so holding one is then enough to
    // doubt.
    int total = 1;
    for (const auto& [id, copies] : Cards::COUNTS)
        if (id == card) total = copies;
    const int held = int(std::count(d.view.hand.begin(), d.view.hand.end(), std::string_view(card)));
    // With every copy in this hand the claim cannot be true, so this certain case comes before the
    // caution at 1 soul.
    if (held >= total) return choice("dudar");
    if (d.souls() <= 1) return choice("creer");
    // The additions stack: an attack aimed at this bot with at most two copies in the game gives
    // 0.28 + 0.35 + 0.15 = 0.78.
    double chance = 0.28;
    if (int_of(p, "target", -1) == d.view.me && Cards::is_attack(card)) chance += 0.35;
    if (total <= 2) chance += 0.15;
    return choice(d.draws.real() < chance ? "dudar" : "creer");
}

std::optional<Action> gulag(const Decision& d) {
    const auto options = bot::texts(d.pending().value("options", Json::array()));
    const int want = d.aggressive() ? 1 : d.prudent() ? 3 : 2;
    // Capped one short of the end, so the last option is never picked here: of three options a
    // prudent bot wants the 3rd and gets the 2nd. One option or none gives no pick. The size
    // becomes an int before the subtraction, which would wrap if unsigned.
    const int at = std::min(want, int(options.size()) - 1);  // counted from 1
    if (at < 1) return std::nullopt;
    return choice(options[at - 1]);
}

std::optional<Action> testigo(const Decision& d) {
    const int from = int_of(d.pending(), "from", -1);
    // The loop overwrites this on each match, so the latest skill by that player in the log tail
    // counts.
    std::string played;  // "" unseen
    for (const Event& e : d.view.log_tail)
        if (e && text_of(*e, "t") == "skill" && int_of(*e, "player", -1) == from)
            played = text_of(*e, "card");
    if (played == "rescision") return first_of(d.actions, "decline");
    // The draw happens only when the skill was not seen; a seen one other than "rescision" goes
    // straight to a reaction.
    if (played.empty() && d.draws.real() < 0.5) return first_of(d.actions, "decline");
    std::optional<Action> with_meta;
    for (const Action& a : d.actions)
        if (a.type == "react" && a.meta == "contraclausula") with_meta = a;
    return with_meta ? with_meta : first_of(d.actions, "react");
}

// ---- the turn ----

class Turn {
  public:
    // Keeps a reference to the decision, which must outlive the turn, and works out once what
    // several scores read.
    explicit Turn(const Decision& d)
        : _d(d),
          _me(d.me()),
          _souls(d.souls()),
          _attack(has_attack(d.view.hand)),
          _sees(d.view.senses[OJOS]) {}

    // A targeted ability is swapped for the one _targeted() picks, which may be none. What remains
    // is used when the draw is at most 0.5; otherwise the cards are scored. No ability means no
    // draw here.
    std::optional<Action> decide() const {
        std::optional<Action> ability = first_of(_d.actions, "ability");
        if (ability && ability->target) ability = _targeted();
        if (ability && _d.draws.real() <= 0.5) return ability;
        return _rule();
    }

  private:
    const Decision& _d;
    const ViewPlayer* _me;
    int _souls;
    bool _attack, _sees;

    // La Directora keeps her leash while she is safe; otherwise the rival with most cards.
    std::optional<Action> _targeted() const {
        if (_me && _me->char_id == "directora" && _souls > 3) return std::nullopt;
        std::optional<Action> best;
        // Starting at 0 with a strict comparison means a rival without cards is never chosen; if
        // all hands are empty there is no target. Ties keep the first.
        int most = 0;
        for (const Action& a : _d.actions) {
            if (a.type != "ability" || !a.target) continue;
            const int t = *a.target;
            const int cards = t >= 0 && t < int(_d.view.players.size()) ? _d.view.players[t].hand_count : 0;
            if (cards > most) {
                best = a;
                most = cards;
            }
        }
        return best;
    }

    std::optional<Action> _rule() const {
        // An action must score above this bar or the bot passes, so the aggressive style settles
        // for weaker plays.
        const double bar = _d.aggressive() ? 0.2 : 0.6;
        const bool full = _d.view.hand.size() > 2;
        std::optional<Action> held;
        double top = bar;
        for (const Action& a : _d.actions) {
            if (a.type != "play" && a.type != "casino") continue;
            // With three or more cards in hand these games are left out. The skip comes before the
            // draw below, so they use up no randomness.
            if (a.type == "casino" && full && a.game &&
                std::find(Nuevos::KINDS.begin(), Nuevos::KINDS.end(), *a.game) != Nuevos::KINDS.end())
                continue;
            // The random share separates near-equal scores, so adding or reordering draws changes
            // which action wins for a given seed.
            const double total = _score(a) + 0.4 * _d.draws.real();
            if (total > top) {
                held = a;
                top = total;
            }
        }
        return held ? held : first_of(_d.actions, "pass");
    }

    int _fitting(std::string_view game) const {
        return int(Skills::casino_playable(game, _d.view.hand).size());
    }

    // Null for a missing or out-of-range target; callers then score without target terms.
    const ViewPlayer* _player(const Action& a) const {
        if (!a.target || *a.target < 0 || *a.target >= int(_d.view.players.size())) return nullptr;
        return &_d.view.players[*a.target];
    }

    double _score(const Action& a) const {
        // Each fitting card adds 1.3, so one gives 0.3 and two give 1.6. Below 3 souls the fixed
        // -3.0 keeps the bot out.
        if (a.type == "casino") return _souls >= 3 ? -1.0 + 1.3 * _fitting(a.game.value_or("")) : -3.0;
        const auto real = a.card ? Card::of(*a.card) : std::nullopt;
        if (real && real->def().family == "habpacto") return _pact_skill_score(a);
        // A bluff is scored as the card it claims to be, not the one really played.
        std::string declared = a.card.value_or("");
        if (a.with == "cartafalsa" && a.extra && a.extra->is_object()) {
            const std::string as = text_of(*a.extra, "as");
            if (!as.empty()) declared = as;
        }
        double s = _card_score(declared, a);
        if (a.with == "golpetraicionero") {
            s += 1.0;
        } else if (a.with == "ecosangre") {
            s += _me && _souls < _me->max_souls ? 0.8 : 0.2;
        } else if (a.with == "prisa") {
            s += _d.view.pa <= 1 ? 1.4 : 0.5;
        } else if (a.with == "cartafalsa") {
            // Claiming the card's own name replaces the score with -2.0; a real bluff keeps the
            // claimed card's score less 1.0.
            s = declared == a.card.value_or("") ? -2.0 : s - 1.0;
        }
        if (a.meta) s += 0.3;
        return s;
    }

    double _card_score(const std::string& id, const Action& a) const {
        // Type is tested before family, so a pact's own score is reached only when the card is
        // neither attack nor utility.
        const CardDef* def = Cards::def(id);
        if (!def) return 0.0;
        if (def->type == "ataque") return _attack_score(*def, a);
        if (def->type == "utilidad") return _utility_score(id, a);
        if (def->family == "pacto") return _pact_score(id, a);
        return 0.0;
    }

    double _attack_score(const CardDef& def, const Action& a) const {
        double s = lookup(BASE, def.id, 0.0);
        if (def.id == "hoz")
            for (int i = 0; i < int(_d.view.players.size()); ++i)
                if (i != _d.view.me && _d.view.players[i].alive) s += 0.8;
        if (const ViewPlayer* t = _player(a)) {
            // Fewer souls raise the score: "colmillo" at a target with 2 souls gets 5.0 + 1.6 =
            // 6.6. If the bot sees and the damage covers the estimate, 4.0 more makes 10.6.
            const double est = t->souls >= 0 ? double(t->souls) : lookup(HINT, t->souls_hint, 3.0);
            s += (6.0 - est) * 0.4;
            if (_sees && est <= def.dmg) s += 4.0;
        }
        // Overwrites all bonuses so far. The style factors that follow leave it negative, hence
        // under either bar.
        if (def.id == "sangria" && _souls <= 2) s = -1.0;
        if (_d.aggressive()) s *= 1.3;
        if (_d.prudent()) s *= 0.85;
        return s;
    }

    double _utility_score(std::string_view id, const Action& a) const {
        if (id == "caliz") {
            const int max = _me ? _me->max_souls : 0;
            return (max - _souls) * 1.2 - 0.5 + (_d.prudent() ? 1.5 : 0.0);
        }
        if (id == "campana") return _me && _me->pacts.empty() ? 0.4 : -5.0;
        if (id == "destinos") {
            const ViewPlayer* t = _player(a);
            // One is taken off the own hand for the card being played: a target with 5 cards
            // against a hand of 4 gives (5 - 3) * 1.4 = 2.8.
            return ((t ? t->hand_count : 0) - (int(_d.view.hand.size()) - 1)) * 1.4;
        }
        static constexpr std::array<Score, 8> FIXED = {{{"cadena", 2.0},
                                                        {"mano", 2.4},
                                                        {"peste", 2.3},
                                                        {"diezmo", 3.0},
                                                        {"ladron", 2.2},
                                                        {"reloj", 3.2},
                                                        {"bola", 2.5},
                                                        {"llave", 3.5}}};
        return lookup(FIXED, id, 0.0);
    }

    double _pact_score(std::string_view id, const Action& a) const {
        const bool doubled = _d.view.law_id == "pacto_doble";
        const int pa = _d.view.pa;
        // Two souls or fewer, or a style without pacts, lowers the starting score by 2.5; the
        // terms below still add to it.
        double s = _d.no_pacts || _souls <= 2 ? -1.0 : 1.5;
        if (id == "pulso") {
            const int power = Bot::hand_power(_d.view.hand);
            s += power >= 3 ? 1.5 : power == 2 ? 0.6 : power == 1 ? -0.5 : -4.0;
        } else if (id == "ojoporojo") {
            // Requires a point left over after the pact: 2 points normally, 3 under the doubled
            // law.
            const int cost = doubled ? 2 : 1;
            s += _attack && pa >= cost + 1 ? 3.0 : -2.0;
        } else if (id == "moneda") {
            s += _d.aggressive() ? 0.5 : -0.5;
        } else if (id == "vision") {
            if (pa >= 2) s += 1.0;
        } else if (id == "serpiente") {
            s += pa >= 2 ? 2.0 : 0.5;
        } else if (id == "sangrefresca") {
            s += 0.5;
        }
        if (_d.aggressive()) s += 0.5;
        if (_d.prudent()) s -= 0.7;
        if (doubled) s -= 1.0;
        const std::string game = a.extra ? text_of(*a.extra, "game") : std::string();
        // A named game pays off from two fitting cards: one gives -0.5, two give +1.0.
        if (!game.empty())
            s += -2.0 + 1.5 * _fitting(game);
        else if (id == "moneda")
            s += 0.6 * _fitting("moneda");
        return s;
    }

    // Called only from _score() once the action's card is known to be set, since it is
    // dereferenced here. -1.0 means not worth playing and stays under both bars.
    double _pact_skill_score(const Action& a) const {
        const ViewPact* pact = nullptr;
        if (_me)
            for (const ViewPact& k : _me->pacts)
                if (a.part && k.part == *a.part) pact = &k;
        if (!pact) return -1.0;
        const double v = part_value(pact->part);
        const std::string& skill = *a.card;
        if (skill == "prorroga") {
            const std::string& k = pact->id;
            return k == "vision" || k == "serpiente" || k == "dosuno" || k == "mercado" ? 1.4 : -1.0;
        }
        if (skill == "fianza") return _souls >= 4 && v >= 4.0 ? 1.0 : -1.0;
        if (skill == "sustituto") {
            const std::string fresh = a.extra ? text_of(*a.extra, "new") : std::string();
            // With no new part named, 9.0 fails the limit of 2.0, so the swap is refused.
            const double nv = fresh.empty() ? 9.0 : part_value(fresh);
            return v >= 4.0 && nv <= 2.0 ? 1.3 : -1.0;
        }
        if (skill == "rescision") return pact->id == "ojoporojo" && !_attack && _souls >= 3 ? 1.2 : -1.0;
        return -1.0;
    }
};

// Sends each pending kind to its decision; a kind not listed, or none, is an ordinary turn. An
// empty result is allowed, because choose() has a fallback.
std::optional<Action> dispatch(const Decision& d) {
    const Json& p = d.pending();
    const std::string kind = text_of(p, "kind");
    if (kind == "reaction") return reaction(d);
    if (kind == "pulso") return best_card(d, [](const CardDef& c) { return c.power; });
    if (kind == "alianza") return alliance(d);
    if (kind == "choose_part") return stake_part(d);
    if (kind == "duda") return doubt(d);
    if (kind == "bola" || kind == "cuervo")
        return best_card(d, [](const CardDef& c) { return std::max(c.dmg, 0); });
    if (kind == "gulag") return gulag(d);
    if (kind == "testigo") return testigo(d);
    if (kind == "casino") {
        const std::string phase = text_of(p, "phase");
        if (phase == "skill") return bot::casino_skill(d);
        if (phase == "sabotage") return bot::casino_sabotage(d);
        return bot::casino_decide(d);
    }
    return Turn(d).decide();
}

}  // namespace

Action Bot::choose(const View& view, const std::vector<Action>& actions, std::string_view style,
                   BotDraws& draws) {
    if (actions.empty()) return Action::pass();  // nothing to choose from: no legal answer exists
    // A forced move returns before any draw, so it does not shift the random sequence.
    if (actions.size() == 1) return actions.front();
    constexpr std::string_view SUFFIX = "-sinpactos";
    const bool no_pacts = style.ends_with(SUFFIX);
    // Stripped before the style is compared, so "azar" with the suffix still plays at random.
    if (no_pacts) style.remove_suffix(SUFFIX.size());
    if (style == "azar") return actions[draws.index(actions.size())];
    const Decision d{view, actions, style, no_pacts, draws};
    const std::optional<Action> pick = dispatch(d);
    // Several decisions build their own answer, so it counts only if it equals an offered action;
    // otherwise a random legal one is played.
    if (pick && std::find(actions.begin(), actions.end(), *pick) != actions.end()) return *pick;
    return actions[draws.index(actions.size())];
}

// An empty hand gives 0, which _pact_score() punishes with -4.0 for "pulso".
int Bot::hand_power(const std::vector<Card>& hand) {
    int best = 0;
    for (Card c : hand) best = std::max(best, c.def().power);
    return best;
}

}  // namespace vesko
