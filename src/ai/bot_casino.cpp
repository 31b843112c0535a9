// The bot inside a casino game: its decisions, the casino skills it plays when
// offered, and its sabotage of other players' skills.
#include <algorithm>
#include <string>

#include "ai/bot_rules.h"
#include "core/casino/ruleta.h"
#include "core/casino/veintiuno.h"

namespace vesko::bot {

namespace {

// Twenty-one worth of a card: an ace 11, faces 10.
int card_value(int rank) {
    if (rank == 1) return 11;
    return rank > 10 ? 10 : rank;
}

// A rank that is not a number, such as the null read when no dealer card is shown, yields the
// fallback. Callers pick it for the side of their threshold it falls on: 0 stays below the 7 in
// casino_decide, 5 below the 6 in skill_score.
int card_value(const Json& rank, int fallback) {
    return rank.is_number() ? card_value(rank.get<int>()) : fallback;
}

// The numbers the bot's own casino secrets reveal after a marker: the next
// ranks of Carta Marcada ("Las próximas"), the peeked dice of Ojo en el Cubilete ("hay un").
std::vector<int> secret_numbers(const View& view, std::string_view marker) {
    // Digits count only from the first colon, or from the first "hay" for the dice, so a number
    // earlier in the sentence is not taken for a rank or a die. A text without that anchor adds
    // nothing, because the search then returns npos and the loop does not run.
    const std::string_view from = marker == "Las próximas" ? ":" : "hay";
    std::vector<int> out;
    for (const std::string& text : view.secret) {
        if (text.find(marker) == std::string::npos) continue;
        // Each matching text replaces the one before, so the numbers come from the last match in
        // the list and are not merged.
        out.clear();
        std::size_t i = text.find(from);
        while (i < text.size()) {
            if (text[i] < '0' || text[i] > '9') {
                ++i;
                continue;
            }
            // A run of digits is one number: "10, 3" gives 10 and 3, not 1, 0 and 3.
            int v = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
            out.push_back(v);
        }
    }
    return out;
}

// The type test must come before get_ref, which throws on a value that is not text; dice raises
// are records, for example.
bool is(const Action& a, std::string_view v) {
    return a.value && a.value->is_string() && a.value->get_ref<const std::string&>() == v;
}

int count_of(const std::vector<int>& dice, int face) {
    return int(std::count(dice.begin(), dice.end(), face));
}

// Liar's dice once a bid stands: doubt or raise by the expected count of each face.
std::optional<Action> dice_rule(const Decision& d, const std::vector<Action>& acts) {
    const Json& p = d.pending();
    const std::vector<int> mine = ints(p.value("dice", Json::array()));
    const std::vector<int> seen = secret_numbers(d.view, "hay un");
    const int total = int_of(p, "total_dice", 4);
    const double hidden = double(total - int(mine.size()) - int(seen.size()));
    // Known dice count in full and each unknown die adds a sixth. With 4 dice in total, own dice 5
    // and 2 and nothing peeked, two are hidden, so face 5 is expected 1 + 2/6 = 1.33 times.
    const auto expected = [&](int f) { return count_of(mine, f) + count_of(seen, f) + hidden / 6.0; };
    // A higher tolerance makes doubting likelier in both tests below. The standing bid is doubted
    // when it exceeds the expectation by more than 0.4 (aggressive), 0.7 (default) or 1.1
    // (prudent). A bid of two 5s against 1.33 exceeds it by 0.67, so only the aggressive style
    // doubts it here.
    const double tol = d.aggressive() ? 0.5 : d.prudent() ? -0.2 : 0.2;
    const Action dudo = choice("dudo");
    const Json bid = p.value("bid", Json());
    if (bid.is_object() && int_of(bid, "q", 0) - expected(int_of(bid, "face", 0)) > 0.9 - tol) return dudo;
    std::optional<Action> best;
    double top = 0;
    for (const Action& a : acts) {
        if (!a.value || !a.value->is_object()) continue;
        // The factor 1.01 separates raises with the same margin in favour of the lower bid; on an
        // exact tie the earlier action stays. A raise keeps its quantity under "bid", while the
        // standing bid keeps it under "q".
        const double s = expected(int_of(*a.value, "face", 0)) - 1.01 * int_of(*a.value, "bid", 0);
        if (!best || s > top) {
            best = a;
            top = s;
        }
    }
    // Also covers a list without any raise record. The doubt can be returned unchecked because
    // casino_decide calls this rule only when "dudo" is offered.
    if (!best || top < -1.3 + tol) return dudo;
    return best;
}

}  // namespace

// Picks the rule by the game named in the pending record; an unknown game gets a random action.
// Draws are taken only in the branches that need one, and adding, dropping or reordering a draw
// would change replays. Nothing is returned when a random choice has no candidates left.
std::optional<Action> casino_decide(const Decision& d) {
    std::vector<Action> acts;
    for (const Action& a : d.actions)
        if (a.type != "side") acts.push_back(a);  // never a roulette side bet
    const Json& p = d.pending();
    // The aggressive style goes one step further in the games below: 4 steps instead of 3, 3
    // guessed cards instead of 2, and a twenty-one limit one point higher.
    const int extra = d.aggressive() ? 1 : 0;
    const std::string game = text_of(p, "game");
    const bool can_stand = offered(acts, "plantarse").has_value();
    if (game == "revolver" || game == "guillotina") {
        if (can_stand && int_of(p, "pasos", 0) >= 3 + extra) return choice("plantarse");
        std::vector<Action> pulls;
        for (const Action& a : acts)
            if (!is(a, "plantarse")) pulls.push_back(a);
        // index() draws from 0 to size - 1, so an empty list must leave before it.
        if (pulls.empty()) return std::nullopt;
        return pulls[d.draws.index(pulls.size())];
    }
    if (game == "mayor_menor") {
        const std::vector<int> cards = ints(p.value("cartas", Json::array()));
        // The first card is not a guess, so three cards mean two guesses. The size is made signed
        // before the subtraction: an empty list gives -1 and goes on to the guard below, which
        // must come before back().
        if (can_stand && int(cards.size()) - 1 >= 2 + extra) return choice("plantarse");
        if (cards.empty()) return std::nullopt;
        const int last = cards.back();
        // 4 is the turning point: a lower card calls "mayor", a higher one "menor". Only a 4 costs
        // a draw, so the number of draws depends on the card.
        if (last != 4) return choice(last < 4 ? "mayor" : "menor");
        return choice(d.draws.raw() % 2 == 0 ? "mayor" : "menor");
    }
    if (game == "veintiuno") {
        const std::vector<int> hand = ints(p.value("hand", Json::array()));
        const int t = Veintiuno::total(hand);
        // Against a dealer card worth 7 or more, aces and faces included, the bot draws below 17,
        // otherwise below 13. Aggressive play moves these to 18 and 14, prudent play to 16 and 12.
        const int limit =
            (card_value(p.value("dealer_up", Json()), 0) >= 7 ? 17 : 13) + extra - (d.prudent() ? 1 : 0);
        const std::vector<int> next = secret_numbers(d.view, "Las próximas");
        // The revealed ranks guide only the two-card hand, and only the first is used: 12 with a 9
        // to come makes 21 and draws, 12 with a king makes 22 and stands. Larger hands go by the
        // limit.
        if (hand.size() == 2 && !next.empty())
            return choice(t + card_value(next.front()) <= 21 && t < 21 ? "pedir" : "plantarse");
        return choice(t < limit ? "pedir" : "plantarse");
    }
    if (game == "dados") {
        // "dudo" on offer marks a standing bid; without it the opening bid is drawn at random.
        if (offered(acts, "dudo")) return dice_rule(d, acts);
        if (acts.empty()) return std::nullopt;
        return acts[d.draws.index(acts.size())];
    }
    // The draw covers indices 0 to 5, so SIMPLE() must hold at least six bets.
    if (game == "ruleta") return Action::choose(Ruleta::SIMPLE()[std::size_t(d.draws.range(0, 5))]);
    if (acts.empty()) return std::nullopt;
    return acts[d.draws.index(acts.size())];
}

namespace {

// How much a casino skill variant is worth now; 0 or less means not worth playing.
double skill_score(const Decision& d, const Action& a) {
    const Json& p = d.pending();
    const std::string skill = a.card.value_or("");
    const bool window = p.value("window", false) == true;
    const std::vector<int> hand = ints(p.value("hand", Json::array()));
    // An empty hand counts as 0, which keeps it out of the skills below that need 17 or 19 points.
    const int t = hand.empty() ? 0 : Veintiuno::total(hand);
    const bool amp = a.meta == "amplificador";
    const Json bid = p.value("bid", Json());
    const bool standing = bid.is_object();
    const bool my_bid = standing && int_of(bid, "seat", -1) == d.view.me;
    const int face = int_of(bid, "face", 0);
    const std::vector<int> mine = ints(p.value("dice", Json::array()));
    if (skill == "ojocubilete" || skill == "cartamarcada") return window ? 0.0 : 1.0;
    // On its own bid the bot turns a die to the bid face, on another's bid it turns a matching die
    // away. With dice 3 and 5 and a bid on 5, setting die 0 to 5 scores on its own bid, and
    // setting die 1 to anything but 5 scores on another's.
    if (skill == "dadocargado") {
        if (!window || !standing || mine.size() != 2) return 0.0;
        const Json& x = a.extra ? *a.extra : Json::object();
        const int die = int_of(x, "die", -1), v = int_of(x, "value", 0);
        const bool shows = die >= 0 && die < 2 && mine[std::size_t(die)] == face;
        // The amplified variant is judged by the whole pair instead of the chosen die: fewer than
        // two matches on its own bid, at least one on another's.
        if (amp)
            return (my_bid && v == face && count_of(mine, face) < 2) ||
                           (!my_bid && v != face && count_of(mine, face) > 0)
                       ? 1.0
                       : 0.0;
        return (my_bid && v == face && !shows) || (!my_bid && shows && v != face) ? 1.0 : 0.0;
    }
    // Worth playing when the bot's own dice speak against its side: no match for its own bid, or a
    // match for somebody else's.
    if (skill == "cubiletedoble") {
        if (!window || !standing) return 0.0;
        const bool any = count_of(mine, face) > 0;
        return (my_bid && !any) || (!my_bid && any) ? 0.8 : 0.0;
    }
    if (skill == "asmanga")
        return window && hand.size() >= 2 && t <= 17 && card_value(hand.back()) <= 5 ? 1.0 : 0.0;
    if (skill == "bancasudorosa")
        return window && t >= 17 && t <= 21 && card_value(p.value("dealer_up", Json()), 5) >= 6 ? 1.0 : 0.0;
    if (skill == "bolapesada") {
        const auto slot = p.find("slot");
        if (!window || slot == p.end() || !slot->is_number()) return 0.0;
        const Json bet = p.value("bet", Json());
        const int dir = a.extra ? int_of(*a.extra, "dir", 0) : 0;
        const int s = slot->get<int>();
        // Scores only if the bet loses on the current slot and wins on the shifted one; the
        // amplified variant shifts two slots instead of one. Its 1.2 is the highest base score
        // here.
        return !Ruleta::wins(bet, s) && Ruleta::wins(bet, Ruleta::move(s, dir * (amp ? 2 : 1))) ? 1.2 : 0.0;
    }
    if (skill == "casillamaldita") return window && int_of(p, "slot", -1) == 0 ? 1.0 : 0.0;
    if (skill == "monedadoble") return window ? 1.0 : 0.0;
    if (skill == "dobleonada")
        return window && text_of(p, "game") == "veintiuno" && t >= 19 && t <= 21 ? 0.9 : 0.0;
    if (skill == "fantasmacasino")
        return window && d.souls() >= 3 && text_of(p, "stake") == "parte" ? 0.7 : 0.0;
    return 0.0;
}

}  // namespace

// Plays the variant with the highest positive score and otherwise declines. It takes no draws.
std::optional<Action> casino_skill(const Decision& d) {
    std::optional<Action> best;
    double top = 0;
    for (const Action& a : d.actions) {
        if (a.type != "react") continue;
        double s = skill_score(d, a);
        // The bonuses apply only to a skill already worth playing; otherwise a variant scoring 0
        // would reach 0.2 and be played. For a skill worth 1.0 the order is amplificador 1.2,
        // sello 1.1, plain 1.0.
        if (s > 0) {
            if (a.meta == "amplificador") s += 0.2;
            if (a.meta == "sello") s += 0.1;
        }
        if (s > top) {
            best = a;
            top = s;
        }
    }
    return best ? best : first_of(d.actions, "decline");
}

// A "contraclausula" reaction goes first wherever it stands in the list; failing that, the first
// reaction offered is taken.
std::optional<Action> casino_sabotage(const Decision& d) {
    for (const Action& a : d.actions)
        if (a.type == "react" && a.meta == "contraclausula") return a;
    return first_of(d.actions, "react");
}

}  // namespace vesko::bot
