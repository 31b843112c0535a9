/*
 * Builds the Spanish texts of the casino games: labels and tips for bids and bets, stake
 * summaries, the dealer's lines, skill hints and result titles. The methods turn plain values and
 * Json records into text and change no game state. Small helpers for counts, faces and card ranks
 * are shared by the larger builders, so singular and plural forms agree between them. Whole
 * numbers in records are read through int_at and ints_at, which cope with missing or mistyped
 * fields. Totals and bust odds rest on the rule Veintiuno itself uses.
 */
#include "core/casino_text.h"

#include <fmt/printf.h>

#include <algorithm>

#include "core/card.h"
#include "core/card_text.h"
#include "core/casino/nuevos.h"
#include "core/casino/veintiuno.h"
#include "core/utf8.h"

namespace vesko {

namespace {

// An unknown key gives an empty view, which callers can test for. A view that is found points at
// the table's text and holds only while that text lives.
std::string_view lookup(const std::map<std::string_view, std::string_view>& table, std::string_view key) {
    const auto it = table.find(key);
    return it == table.end() ? std::string_view() : it->second;
}

// Case mapping for ASCII and the Latin-1 letters, which covers Spanish names.
char32_t lower(char32_t c) {
    // Both ranges lie 0x20 below their small letters: 0xD3 (Ó) becomes 0xF3 (ó). 0xD7 is the
    // multiplication sign, which sits among the capitals but has no case.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}
char32_t upper(char32_t c) {
    // 0xF7 is the division sign. The range leaves out 0xDF (ß) and 0xFF (ÿ), whose capitals are
    // not 0x20 lower.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}
// Works on code points because an accented letter takes two bytes in UTF-8, and mapping the bytes
// one by one would break it.
std::string map_case(std::string_view s, char32_t (*f)(char32_t)) {
    std::u32string cps = utf8::decode(s);
    std::transform(cps.begin(), cps.end(), cps.begin(), f);
    return utf8::encode(cps);
}

// Faces count from 1 and the tables from 0, so face 6 reads entry 5. Other values, such as the 0
// that int_at supplies for a missing face, give an empty word instead of reading outside the
// table. Only a count of 1 takes the singular; 0 takes the plural.
std::string_view face_word(int n, int face) {
    if (face < 1 || face > 6) return "";
    return n == 1 ? CasinoText::FACE_ONE[face - 1] : CasinoText::FACE_MANY[face - 1];
}

// A real number such as 2.0 counts as absent too, so the caller gets def instead of an exception
// or a cut-off value.
int int_at(const Json& rec, const char* key, int def) {
    if (!rec.is_object()) return def;
    const auto it = rec.find(key);
    return it != rec.end() && it->is_number_integer() ? it->get<int>() : def;
}

// Follows Nuevos::KINDS, so stake_info takes a kind added there for a house game and looks up its
// prize in PRIZE().
bool is_house(std::string_view game) {
    return std::find(Nuevos::KINDS.begin(), Nuevos::KINDS.end(), game) != Nuevos::KINDS.end();
}

// The whole numbers of an array field of the pending decision; [] when absent.
std::vector<int> ints_at(const Json& rec, const char* key) {
    // Items that are not whole numbers are skipped, so the result may be shorter than the array.
    std::vector<int> out;
    if (!rec.is_object() || !rec.contains(key) || !rec[key].is_array()) return out;
    for (const Json& v : rec[key])
        if (v.is_number_integer()) out.push_back(v.get<int>());
    return out;
}

}  // namespace

std::string CasinoText::_souls(int k) {
    return fmt::sprintf(k == 1 ? "%d alma" : "%d almas", k);
}

std::string CasinoText::_cards(int k) {
    return fmt::sprintf(k == 1 ? "%d carta" : "%d cartas", k);
}

// Finds a part's id from its display name by lowering both sides, accents included. An unknown
// name falls back to "ojos", so stake_info can still build an icon name.
std::string CasinoText::_part_id(std::string_view name) {
    const std::string wanted = map_case(name, lower);
    for (const auto& [id, display] : CardText::PART_NAME)
        if (map_case(display, lower) == wanted) return std::string(id);
    return "ojos";
}

std::string CasinoText::bid_phrase(int q, int face) {
    return fmt::sprintf("al menos %d %s", q, std::string(face_word(q, face)));
}

std::string CasinoText::count_phrase(int n, int face) {
    return fmt::sprintf("%d %s", n, std::string(face_word(n, face)));
}

std::string CasinoText::doubt_tip(const Json& bid) {
    // Anything but an object means no bid stands yet, so there is nothing to doubt.
    if (!bid.is_object()) return "No puedes dudar todavía: nadie ha pujado.";
    const int q = int_at(bid, "q", 0);
    // An exact count goes against the doubter: on a bid of 3, two matching dice win the doubt and
    // three lose it.
    return fmt::sprintf(
        "No te crees que haya %s. Se destapan TODOS los dados: si hay menos de %d, ganas; si hay %d o más, "
        "pierdes.",
        bid_phrase(q, int_at(bid, "face", 0)), q, q);
}

std::string CasinoText::raise_tip(int q, int face, std::string_view doubter) {
    return fmt::sprintf("Dices «hay %s». Si %s duda: tú ganas si hay %d o más; pierdes si hay menos.",
                        bid_phrase(q, face), std::string(doubter), q);
}

// Colour and parity bets show their own word in capitals, so "rojo" reads ROJO. What matches none
// of the checks falls to the last line, where a missing number reads as 0.
std::string CasinoText::bet_label(const Json& bet) {
    if (bet.is_object()) {
        for (const char* key : {"color", "paridad"})
            if (bet.contains(key) && bet[key].is_string())
                return map_case(bet[key].get<std::string>(), upper);
        if (bet.contains("mitad")) return bet["mitad"] == "falta" ? "1-18" : "19-36";
        if (bet.contains("docena")) return fmt::sprintf("la %dª docena", int_at(bet, "docena", 0));
    }
    return fmt::sprintf("el %d", int_at(bet, "num", 0));
}

std::string CasinoText::bet_tip(const Json& bet) {
    if (bet.is_object() && bet.contains("docena")) {
        const int d = int_at(bet, "docena", 0);
        // A dozen ends at 12 * d and starts 11 below that: d = 2 covers 13 to 24.
        return fmt::sprintf(
            "%dª docena: ganas si cae del %d al %d (12 de 37 casillas). Paga x2. Si no, o si cae el 0, "
            "pierdes.",
            d, 12 * d - 11, 12 * d);
    }
    if (bet.is_object() && bet.contains("num")) {
        const int n = int_at(bet, "num", 0);
        return fmt::sprintf(
            "El %d: ganas solo si cae el %d (1 de 37 casillas). "
            "Si aciertas, el Diablo te devuelve un sentido perdido, o te da cartas si no te falta ninguno. "
            "En un pacto, además, el Beneficio se duplica. "
            "Si no, pierdes.",
            n, n);
    }
    // Dozens and numbers have returned by now, so what is left is described as an even-money bet.
    return fmt::sprintf("%s: ganas en 18 de las 37 casillas. Paga x1. Si no, o si cae el 0, pierdes.",
                        bet_label(bet));
}

int CasinoText::total21(const std::vector<int>& ranks) {
    return Veintiuno::total(ranks);
}

// Chance that one more card takes the hand over 21, counting a full deck less the hand and the
// dealer's visible card. For 10 and 6 against a 7, 49 cards are left; ranks 6 to 13 bust, 32
// copies less the three seen, so the result is 29 / 49, about 0.59.
double CasinoText::bust_chance(const std::vector<int>& ranks, int dealer_up) {
    std::array<int, 14> copies;
    copies.fill(4);
    // The index is the rank, and no card has rank 0.
    copies[0] = 0;
    auto take = [&](int r) {
        // Ranks outside 1 to 13 and copies beyond the fourth are ignored, so a count cannot go
        // below zero.
        if (r >= 1 && r <= 13 && copies[r] > 0) --copies[r];
    };
    for (const int r : ranks) take(r);
    // 0 or less means that no dealer card is known.
    if (dealer_up > 0) take(dealer_up);
    int left = 0, busting = 0;
    std::vector<int> next = ranks;
    // A slot the loop overwrites with each rank in turn, so one vector serves every trial.
    next.push_back(0);
    for (int r = 1; r <= 13; ++r) {
        left += copies[r];
        next.back() = r;
        // The whole hand is counted again because a new card can lower an ace: A and 6 plus a 10
        // make 17, not 27.
        if (total21(next) > 21) busting += copies[r];
    }
    // The floor of 1 avoids dividing by zero when no card is left; the chance is then 0.
    return double(busting) / double(std::max(left, 1));
}

std::string CasinoText::rank_label(int r) {
    switch (r) {
        case 1:
            return "A";
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        default:
            return std::to_string(r);
    }
}

// Handles three cases, each returning its own texts and icons: a stake of souls, a part staked
// between two or more seats, and a part staked by one seat alone. mult scales the amounts in all
// three.
StakeInfo CasinoText::stake_info(std::string_view stake, std::string_view game, int seats_n,
                                 std::string_view part, int mult) {
    StakeInfo out;
    const bool ruleta = game == "ruleta";
    if (stake == "alma") {
        out.risk = _souls(mult) + ", si pierdes";
        out.risk_icon = {"alma_llama", 1};
        out.prize_icon = {"mazo", 0};
        // Later rules are narrower and win over earlier ones.
        out.prize = fmt::sprintf("Robas %s del mazo", _cards(2 * mult));
        // With mult at 2 this promises 4 cards, or 6 on a dozen.
        if (ruleta)
            out.prize =
                fmt::sprintf("Robas %d cartas (docena %d). Pleno: un sentido perdido", 2 * mult, 3 * mult);
        if (is_house(game)) {
            out.prize = std::string(lookup(PRIZE(), game));
            if (mult > 1) out.prize += fmt::sprintf("  (x%d)", mult);
        }
        // These two games set seats against each other, so the text promises mult cards, not twice
        // that, and names the rival's loss.
        if (game == "moneda" || game == "dados")
            out.prize = fmt::sprintf("Robas %s; tu rival pierde %s", _cards(mult), _souls(mult));
        return out;
    }
    std::string phrase;
    if (part.empty()) {
        phrase = "la parte que hipotecaste";
        out.risk_icon = {"alma_llama", 1};
    } else {
        // part is a display name, not an id. These three names are plural and take "tus"; others
        // take "tu".
        const bool plural = part == "Ojos" || part == "Oídos" || part == "Manos";
        phrase = (plural ? "tus " : "tu ") + std::string(part);
        out.risk_icon = {"sentido_" + _part_id(part), 1};
    }
    // Changes a single byte, so it works only for a phrase that starts with a plain ASCII small
    // letter.
    phrase[0] = char(phrase[0] - 'a' + 'A');  // the phrase starts with "la", "tu" or "tus"
    if (seats_n >= 2) {
        out.risk = fmt::sprintf("%s y %s", phrase, _souls(mult));
        out.prize = fmt::sprintf("Recuperas tu parte y robas %s", _cards(mult));
        out.prize_icon = {"mazo", 0};
        return out;
    }
    out.risk = phrase + " (se pierde para siempre)";
    // The part itself counts as the first unit of the stake, so at mult 3 the seat risks the part
    // and 2 souls.
    if (mult > 1) out.risk += " y " + _souls(mult - 1);
    out.prize = "Recuperas la parte y cobras el Beneficio del pacto";
    if (mult > 1) {
        out.prize += fmt::sprintf(" x%d", mult);
        if (ruleta) out.prize += fmt::sprintf(" por lo que pague tu apuesta (máx. x%d)", 2 * mult);
    }
    // The limit is 2 * mult because 2 is the highest multiplier a roulette bet pays: mult 2 reads
    // "máx. x4", and at 1 no limit is shown.
    if (ruleta)
        out.prize = fmt::sprintf("Tu parte y el Beneficio%s. Pleno: +1 sentido",
                                 mult > 1 ? fmt::sprintf(" (máx. x%d)", 2 * mult) : std::string());
    out.prize_icon = {"alma_llama", 0};
    return out;
}

namespace {

using TextMap = std::map<std::string_view, std::string_view>;

const TextMap& intro_lines() {
    // Filled on the first call and kept. The views point at string literals, which last as long as
    // the program.
    static const TextMap table = {
        {"moneda", "Moneda del Diablo. Cara o cruz: sin trampa... casi."},
        {"dados", "Dados Mentirosos. Aquí gana el que mejor miente."},
        {"veintiuno", "Veintiuno. Pide, pero no te pases."},
        {"ruleta", "Ruleta Morgalia. La bola decide."},
        {"revolver", "Seis recámaras, una bala. ¿Cuánto confías en tu suerte?"},
        {"mayor_menor", "Mayor o menor. Parece fácil, ¿verdad?"},
        {"ratas", "Elige rata. Les he prometido queso a todas."},
        {"guillotina", "Corta, corta. Solo una cuerda me interesa."},
        {"ataudes", "Tres ataúdes, un alma. Procura no quedarte dentro."},
        {"rasca", "Rasca, mortal. El lacre es casi todo sangre."},
    };
    return table;
}

const TextMap& step_lines() {
    static const TextMap table = {
        {"moneda", "La moneda decide..."},
        {"dados", "Veamos quién mentía..."},
        {"veintiuno", "Mi turno: yo juego hasta 17."},
        {"ruleta", "No va más."},
        {"revolver", "Respira hondo..."},
        {"mayor_menor", "Veamos esa carta..."},
        {"ratas", "¡Corred!"},
        {"guillotina", "Chas..."},
        {"ataudes", "Levanta la tapa..."},
        {"rasca", "A ver qué hay debajo..."},
    };
    return table;
}

}  // namespace

// Each phase tested here returns its own line, and a phase that matches none falls through to the
// turn prompts. There, a viewer who is not deciding gets a waiting line, and the one deciding gets
// a question that depends on the game. mine chooses between speaking to the viewer and naming
// ctx.who.
std::string CasinoText::narrate(std::string_view game, std::string_view phase, const NarrateCtx& ctx) {
    const bool mine = ctx.mine;
    if (phase == "skill") {
        // Tested before window, so a hand that went over gets the Fantasma line even if both flags
        // are set.
        if (ctx.bust)
            return mine ? "Te has pasado. ¿Llamas al Fantasma?"
                        : fmt::sprintf("%s se ha pasado y decide si llama al Fantasma.", ctx.who);
        if (ctx.window)
            return mine ? "Última oportunidad: en cuanto pases, anuncio el resultado."
                        : fmt::sprintf("%s puede usar una Habilidad antes de que anuncie.", ctx.who);
        return mine ? "¿Quieres un truco antes de empezar?"
                    : fmt::sprintf("%s piensa si usa una Habilidad.", ctx.who);
    }
    // ctx.who changes its part here: with mine set it is the seat that played the skill, otherwise
    // the seat deciding on the sabotage.
    if (phase == "sabotage")
        return fmt::sprintf(mine ? "%s ha jugado una Habilidad. ¿La anulas con Sabotaje?"
                                 : "%s decide si sabotea la Habilidad.",
                            ctx.who);
    if (phase == "intro") {
        const std::string_view line = lookup(intro_lines(), game);
        return line.empty() ? "Empieza el juego." : std::string(line);
    }
    // Unlike the intro, a game without a line gives an empty text here.
    if (phase == "step") return std::string(lookup(step_lines(), game));
    if (phase == "result") return "Se acabó. Cobro y pago al momento.";
    if (!mine) return fmt::sprintf("Piensa %s... Mira la mesa.", ctx.who);

    // This sentence opens the coin and roulette prompts and stands alone for games without a
    // prompt of their own, such as ratas. A stake other than "alma" is worded as a part.
    const std::string a = ctx.stake == "alma"
                              ? fmt::sprintf("Apuestas %s. Si ganas, robas cartas.", _souls(ctx.mult))
                              : "Apostáis una parte. El que pierda la pierde.";
    if (game == "moneda") return a + " Elige un lado de la moneda.";
    if (game == "dados") {
        // An object means a bid stands and must be answered; otherwise the viewer opens the
        // bidding.
        if (ctx.bid.is_object())
            return fmt::sprintf("%s dice «%s». ¿Te lo crees o subes la puja?", ctx.bidder,
                                bid_phrase(int_at(ctx.bid, "q", 0), int_at(ctx.bid, "face", 0)));
        return "Tienes 2 dados que solo tú ves. Abre la puja: di cuántos dados de una cara crees que hay en "
               "la "
               "mesa.";
    }
    if (game == "veintiuno")
        return fmt::sprintf("Yo enseño un %s. Tú vas por %d: ¿pides carta o te plantas?", rank_label(ctx.up),
                            ctx.total);
    if (game == "ruleta") return a + " Haz tu apuesta en el tapete.";
    return a;
}

// Describes a skill with the live dice, hand or pocket when the pending decision carries them, and
// in general words when it does not. Cards not named here fall back to the text of their
// definition, and an unknown card gives an empty string.
std::string CasinoText::skill_now(std::string_view card, std::string_view game, const Json& pending) {
    // Each game's decision carries only its own keys; a stray key of another game is ignored.
    const std::vector<int> dice = game == "dados" ? ints_at(pending, "dice") : std::vector<int>();
    const std::vector<int> hand = game == "veintiuno" ? ints_at(pending, "hand") : std::vector<int>();
    // -1 marks an unknown pocket, because 0 is a real one.
    const int slot = game == "ruleta" ? int_at(pending, "slot", -1) : -1;
    std::string dice_text;
    // The separator is left out before the first die, so 3 and 5 read "3 y 5".
    for (const int d : dice) dice_text += (dice_text.empty() ? "" : " y ") + std::to_string(d);

    if (card == "dadocargado")
        return dice.empty() ? "Cambias uno de tus dados al valor que elijas."
                            : fmt::sprintf("Tus dados: %s. Cambias uno al valor que elijas.", dice_text);
    if (card == "cubiletedoble")
        return dice.empty()
                   ? "Vuelves a tirar tus dados."
                   : fmt::sprintf("Tus dados: %s. Los vuelves a tirar: puede salir mejor o peor.", dice_text);
    if (card == "ojocubilete") return "Miras en secreto 1 dado de un rival.";
    // hand.back() sits in the branch taken only when the hand has a card, so it never reads an
    // empty vector.
    if (card == "asmanga")
        return hand.empty() ? "Cambias tu última carta por otra del mazo."
                            : fmt::sprintf("Tu última carta (%s) se cambia por otra del mazo.",
                                           rank_label(hand.back()));
    if (card == "cartamarcada") return "Ves en secreto la siguiente carta del mazo.";
    if (card == "bancasudorosa")
        return "Cuando llegue a 17, el Tallador tendrá que pedir una carta más: es más fácil que se pase.";
    if (card == "bolapesada")
        return slot < 0
                   ? "Mueves la bola 1 casilla a un lado."
                   : fmt::sprintf("La bola va a caer en el %d. Puedes moverla 1 casilla a un lado.", slot);
    if (card == "casillamaldita") return "Desaparece la casilla 0 del Diablo en esta tirada.";
    if (card == "monedadoble") return "Se repite la tirada y te quedas con el mejor resultado.";
    if (card == "dobleonada") return "Premio y castigo se duplican: ganas el doble, pero pierdes el doble.";
    if (card == "sabotaje") return "Anulas la Habilidad que acaba de jugar tu rival.";
    if (card == "fantasmacasino") return "Si pierdes, recuperas la parte apostada pagando 1 alma.";
    const CardDef* def = Cards::def(card);
    return def ? std::string(def->text) : std::string();
}

std::string CasinoText::result_title(int me, const std::vector<int>& winners, const std::vector<int>& losers,
                                     const std::function<std::string(int)>& names) {
    auto has = [me](const std::vector<int>& seats) {
        return std::find(seats.begin(), seats.end(), me) != seats.end();
    };
    // The viewer's own outcome comes first, so names is asked only when the viewer is in neither
    // list.
    if (has(winners)) return "¡GANASTE!";
    if (has(losers)) return "PERDISTE";
    if (winners.empty() && losers.empty()) return "EMPATE";
    if (!winners.empty()) return "GANA " + map_case(names(winners[0]), upper);
    // winners is empty here and the tie has been ruled out, so losers has a first seat to name.
    return "PIERDE " + map_case(names(losers[0]), upper);
}

// Gives no amounts, since no multiplier is passed in. A stake other than "alma" is treated as a
// part.
std::string CasinoText::fallback_consequence(std::string_view stake, bool won) {
    if (stake == "alma") return won ? "Robas cartas del mazo." : "Pierdes almas.";
    return won ? "Recuperas tu parte." : "Pierdes la parte apostada.";
}

}  // namespace vesko
