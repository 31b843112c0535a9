/*
 * Turns engine data, legal actions and pending decisions into the Spanish texts a player reads on
 * dialog buttons, tooltips, titles and confirmations. An action is first reduced to a group key,
 * label and tip; fields in which the actions of a group still differ are then read with one
 * accessor and worded value by value. Pending decisions are worded separately, by their kind. The
 * lookups share a habit: try a table, then fall back to the raw id, the value's own text or an
 * empty string, so an unknown word still yields a result. Nothing here keeps state between calls;
 * the only shared data are the constant tables.
 */
#include "ui/match/match_labels.h"

#include <cmath>

#include "core/card.h"
#include "core/casino_text.h"
#include "core/game.h"

namespace vesko {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool is_sense(std::string_view id) {
    return CardText::PART_NAME.contains(id);
}

// The stake of a gulag option "gulag%d" (1 to 3); 0 for anything else.
int gulag_stake(std::string_view v) {
    // The length test comes first, so reading v[5] stays in range. "gulag2" gives 2, while
    // "gulag", "gulag0" and "gulag12" give 0, which callers can test as false.
    if (v.size() != 6 || v.substr(0, 5) != "gulag" || v[5] < '1' || v[5] > '3') return 0;
    return v[5] - '0';
}

// A record without the key is read as seat 0, so the caller's name function still gets a seat to
// name.
QString seat_of(const Json& pending, const char* key, const SeatName& name) {
    return name(int_of(pending, key, 0));
}

}  // namespace

// The keys are the same eleven, in the same order, as MatchLabels::FIELDS. The row count is part
// of the type, so a new field means changing the number both here and in the header.
const TextTable<std::string_view, 11> MatchLabels::FIELD_TITLE = {{{
    {"target", "¿Contra quién?"},
    {"foe", "¿Contra quién os aliáis?"},
    {"part", "¿Qué parte?"},
    {"new", "¿Por cuál la cambias?"},
    {"game", "¿Cómo se resuelve?"},
    {"die", "¿Qué dado?"},
    {"value", "¿Qué valor?"},
    {"dir", "¿Hacia dónde?"},
    {"with", "¿Quieres acompañarla con una Habilidad?"},
    {"as", "¿Qué carta declaras?"},
    {"meta", "¿Quieres mejorar la Habilidad?"},
}}};

// Button texts for answers that are neither a card nor a sense; group_label tries those two first.
// The key is the exact string carried in the action's value.
const TextTable<std::string_view, 9> MatchLabels::CHOICES = {{{
    {"aceptar", "Aceptar"},
    {"rechazar", "Rechazar"},
    {"dudar", "Dudar"},
    {"creer", "Creerla"},
    {"pedir", "Pedir carta"},
    {"plantarse", "Plantarse"},
    {"cara", "Cara"},
    {"cruz", "Cruz"},
    {"dudo", "¡Dudo!"},
}}};

// It has the same nine keys as CHOICES. A key present there but not here would give a labelled
// button with an empty tooltip.
const TextTable<std::string_view, 9> MatchLabels::CHOICE_TIP = {{{
    {"aceptar", "Aceptas la Alianza: los dos hipotecáis la misma parte."},
    {"rechazar", "No pasa nada."},
    {"dudar",
     "Si la carta era falsa, su jugada se anula y él pierde 1 alma. Si era verdadera, pierdes 1 alma tú."},
    {"creer", "Te lo crees y la jugada sigue adelante."},
    {"pedir", "Robas otra carta. Si pasas de 21, pierdes."},
    {"plantarse", "Te quedas con tu total."},
    {"cara", "Cantas cara."},
    {"cruz", "Cantas cruz."},
    {"dudo", "Dices que no te lo crees: se revelan los dados."},
}}};

QString MatchLabels::card_name(std::string_view id) {
    return QString::fromStdString(CardText::name_of(id));
}

QString MatchLabels::card_tip(std::string_view id) {
    // The two-argument form of arg fills both places in one pass. Chained calls would scan the
    // inserted name again, and a percent sign followed by a digit in it could be taken for a place
    // marker.
    return QStringLiteral("%1: %2").arg(card_name(id), QString::fromStdString(CardText::info(id).text));
}

QString MatchLabels::sense_name(std::string_view id) {
    // The lookup yields a pointer, null for an unknown id, and in that case the id itself is
    // shown.
    if (const auto* n = CardText::PART_NAME.find(id)) return qs(*n);
    return qs(id);
}

QString MatchLabels::game_name(std::string_view id) {
    const auto& names = CasinoText::NAME();
    const auto it = names.find(id);
    return it == names.end() ? qs(id) : qs(it->second);
}

QString MatchLabels::game_rule(std::string_view id) {
    const auto& rules = CasinoText::RULE();
    const auto it = rules.find(id);
    // Unlike a name, a missing rule gives an empty text: a bare id would explain nothing in a
    // tooltip.
    return it == rules.end() ? QString() : qs(it->second);
}

QString MatchLabels::text_form(const Json& v) {
    // Strings are taken out directly because dumping them would add JSON quotes: the value "cara"
    // must read cara. A number such as 3 goes through dump and reads 3.
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(dump(v));
}

std::optional<Json> MatchLabels::field(const Action& a, std::string_view name) {
    // Generic because the action's optional members do not share one type; each is wrapped as
    // Json, and an unset one stays nothing.
    const auto own = [](const auto& o) -> std::optional<Json> {
        if (o) return Json(*o);
        return std::nullopt;
    };
    std::optional<Json> v;
    if (name == "target") v = own(a.target);
    if (name == "part") v = own(a.part);
    if (name == "with") v = own(a.with);
    if (name == "meta") v = own(a.meta);
    if (name == "game") v = own(a.game);
    if (name == "value") v = own(a.value);
    // The action's own member wins over an entry of the same name in extra. Names not listed
    // above, such as "foe", "new", "die", "dir" and "as", can only come from extra.
    if (v) return v;
    if (a.extra && a.extra->is_object()) {
        const auto it = a.extra->find(std::string(name));
        // A key that is present with a JSON null still counts as found: the result holds null,
        // which differs from nothing.
        if (it != a.extra->end()) return *it;
    }
    return std::nullopt;
}

std::string MatchLabels::group_key(const Action& a) {
    // Only these three parts enter the key, so two plays of "garra" against different targets both
    // give "play:garra:" and fall in one group. Answering "cara" without a card gives
    // "choose::cara".
    const std::string value = a.value ? text_form(*a.value).toStdString() : std::string();
    return a.type + ":" + a.card.value_or("") + ":" + value;
}

QString MatchLabels::group_label(const Action& a, const Json& pending) {
    const std::string card = a.card.value_or("");
    if (a.type == "react") return QStringLiteral("Usar ") + card_name(card);
    if (a.type == "decline") return QStringLiteral("No reaccionar");
    if (a.type == "play") return card_name(card);
    // An action type without wording of its own shows its whole record, so the button is never
    // blank.
    if (a.type != "choose") return text_form(a.to_json());
    // A missing value becomes JSON null, which the next test sends to text_form.
    const Json v = a.value.value_or(Json());
    if (!v.is_string()) return text_form(v);
    const std::string s = v.get<std::string>();
    const std::string kind = text_of(pending, "kind");
    // Gulag answers are worded before the general lookups. One that matches neither form below
    // falls through to them.
    if (kind == "gulag") {
        if (s == "morir") return QStringLiteral("No apostar (quedas eliminado)");
        // Stakes run from 1 to 3 and the odds table from 0, hence k - 1. Rounding matters because
        // a product such as 0.29 * 100 lands just under 29 and a plain cast would show 28. The
        // plural "s" is added for 2 and 3.
        if (const int k = gulag_stake(s))
            return QStringLiteral("Apostar %1 sentido%2: %3 % de volver")
                .arg(k)
                .arg(k == 1 ? QString() : QStringLiteral("s"))
                .arg(int(std::lround(GULAG_ODDS[k - 1] * 100)));
    }
    // An id that were both a card and a sense would be worded as a card, since this test runs
    // first. The kinds "bola" and "cuervo" show the bare name; elsewhere the power is added, with
    // negative values shown as 0.
    if (const CardDef* d = Cards::def(s)) {
        if (kind == "bola" || kind == "cuervo") return qs(d->name);
        return QStringLiteral("%1 (poder %2)").arg(qs(d->name)).arg(std::max(0, d->power));
    }
    if (is_sense(s)) return QStringLiteral("Apostar ") + sense_name(s);
    if (const auto* c = CHOICES.find(s)) return qs(*c);
    return text_form(v);
}

QString MatchLabels::group_tip(const Action& a, const Json& pending) {
    (void)pending;
    if (a.type == "react" || a.type == "play") return card_tip(a.card.value_or(""));
    if (a.type == "decline") return QStringLiteral("No usas ninguna carta.");
    if (a.type != "choose" || !a.value || !a.value->is_string()) return {};
    const std::string s = a.value->get<std::string>();
    // Same order as in group_label, card before sense before choice word, so a button and its
    // tooltip describe the same thing.
    if (Cards::def(s)) return card_tip(s);
    if (const auto* does = CardText::PART_DOES.find(s)) return qs(*does);
    if (const auto* tip = CHOICE_TIP.find(s)) return qs(*tip);
    return {};
}

QString MatchLabels::value_label(std::string_view f, const std::optional<Json>& v, const std::string& card,
                                 const SeatName& seat_name, const Json& dice) {
    // Nothing means the option of leaving the field out, which still needs a button; the optional
    // extras get a wording that says what is being left out.
    if (!v) {
        if (f == "with") return QStringLiteral("Sin Habilidad");
        if (f == "meta") return QStringLiteral("Sin Metahabilidad");
        if (f == "game") return QStringLiteral("Resolver sin Casino");
        return QStringLiteral("Ninguno");
    }
    const Json& x = *v;
    // Stays empty for values that are not strings, so each branch using it checks the type first.
    const std::string s = x.is_string() ? x.get<std::string>() : std::string();
    if ((f == "target" || f == "foe") && x.is_number_integer()) return seat_name(x.get<int>());
    if (f == "part" && x.is_string()) {
        // The same sense is worded by what the card does with it: "llave" recovers it, the
        // "habpacto" family makes a pact of it, and other cards stake it. The definition may be
        // null, so it is tested before its family is read.
        const CardDef* d = Cards::def(card);
        if (card == "llave") return QStringLiteral("Recuperar %1").arg(sense_name(s));
        if (d && d->family == "habpacto") return QStringLiteral("Pacto de %1").arg(sense_name(s));
        return QStringLiteral("Apostar %1").arg(sense_name(s));
    }
    if (f == "new" && x.is_string()) return QStringLiteral("Cambiar a %1").arg(sense_name(s));
    if (f == "game" && x.is_string()) return QStringLiteral("En el Casino: ") + game_name(s);
    if (f == "die" && x.is_number_integer()) {
        const int die = x.get<int>();
        // The index must be inside the array before it is used. With dice [4, 6] and die 1 the
        // text is "Dado 2 (ahora muestra 6)", as players count from one; with the default null
        // dice only the number is shown.
        if (dice.is_array() && die >= 0 && die < int(dice.size()) &&
            dice[std::size_t(die)].is_number_integer())
            return QStringLiteral("Dado %1 (ahora muestra %2)")
                .arg(die + 1)
                .arg(dice[std::size_t(die)].get<int>());
        return QStringLiteral("Dado %1").arg(die + 1);
    }
    if (f == "value" && x.is_number_integer()) return QStringLiteral("Poner un %1").arg(x.get<int>());
    // Only the sign counts, and zero reads as right. Fractions are accepted too, hence is_number
    // and not is_number_integer.
    if (f == "dir" && x.is_number())
        return x.get<double>() < 0 ? QStringLiteral("Bola a la izquierda")
                                   : QStringLiteral("Bola a la derecha");
    if ((f == "with" || f == "as" || f == "meta") && x.is_string()) return card_name(s);
    // Reached by unknown fields and by known ones whose value has an unexpected type.
    return text_form(x);
}

QString MatchLabels::value_tip(std::string_view f, const std::optional<Json>& v) {
    if (!v || !v->is_string()) return {};
    const std::string s = v->get<std::string>();
    if (f == "with") return card_tip(s);
    if (f == "game") return game_rule(s);
    return {};
}

QString MatchLabels::pending_title(const Json& pend, const SeatName& name) {
    const std::string kind = text_of(pend, "kind");
    // Finds who started the decision: "from" first, then "src", then seat 0. Presence and type are
    // checked before reading, because indexing a const record by a missing key is undefined and
    // converting a text to int throws.
    const auto from = [&] {
        if (pend.contains("from") && pend["from"].is_number_integer()) return name(pend["from"].get<int>());
        if (pend.contains("src") && pend["src"].is_number_integer()) return name(pend["src"].get<int>());
        return name(0);
    };
    const QString card = card_name(text_of(pend, "card"));
    if (kind == "reaction")
        return QStringLiteral("%1 te ataca con %2 (%3). ¿Reaccionas?")
            .arg(seat_of(pend, "src", name), card)
            .arg(int_of(pend, "amount", 0));
    if (kind == "pulso") return QStringLiteral("Pulso: elige una carta boca abajo (Ataque o Defensa).");
    if (kind == "alianza")
        return QStringLiteral("%1 te propone la Alianza «%2». Hipotecas la misma parte.").arg(from(), card);
    if (kind == "duda")
        return QStringLiteral("%1 juega una carta boca abajo y dice que es «%2». ¿Dudas?").arg(from(), card);
    if (kind == "testigo")
        return QStringLiteral("%1 juega una Habilidad de Pacto. ¿La anulas con Testigo Mudo?").arg(from());
    if (kind == "gulag") return QStringLiteral("Has caído al Gulag. ¿Qué apuestas para volver?");
    if (kind == "bola") return QStringLiteral("Bola de Cristal: ¿con qué carta te quedas?");
    if (kind == "cuervo")
        return QStringLiteral("Ojo del Cuervo: ¿qué carta le quitas a %1?")
            .arg(seat_of(pend, "target", name));
    if (kind == "choose_part")
        return QStringLiteral("%1 te reta con «%2». ¿Qué parte apuestas?").arg(from(), card);
    // A kind without a title above still gets a usable heading; pending_explanation returns an
    // empty text for such a kind.
    return QStringLiteral("Decide");
}

// Depends on the kind alone. Amounts such as the souls lost or regained are written into the
// sentences, so a change of those rules in the engine must be repeated here by hand.
QString MatchLabels::pending_explanation(const Json& pend) {
    const std::string kind = text_of(pend, "kind");
    if (kind == "reaction")
        return QStringLiteral(
            "Una carta de tu mano puede parar el golpe: el Escudo lo anula y el Espejo se lo devuelve a "
            "quien te ataca. Si no reaccionas, recibes el daño.");
    if (kind == "pulso")
        return QStringLiteral(
            "Es un duelo de fuerza: cada uno deja una carta boca abajo y gana el Poder más alto. Quien "
            "pierde pierde almas y el sentido apostado. Si empatáis, nadie pierde nada.");
    if (kind == "alianza")
        return QStringLiteral(
            "Si aceptas, los dos hipotecáis ese sentido a cambio del beneficio de la carta. Si la rechazas, "
            "no cambia nada.");
    if (kind == "duda")
        return QStringLiteral(
            "Puede que vaya de farol. Si dudas y la carta era falsa, su jugada se anula y pierde 1 alma. Si "
            "la carta era de verdad, pierdes 1 alma tú.");
    if (kind == "testigo")
        return QStringLiteral(
            "Si la anulas con Testigo Mudo, esa Habilidad no hace nada y tu carta Testigo Mudo se gasta.");
    if (kind == "cuervo")
        return QStringLiteral(
            "Estas son las cartas de su mano. La que elijas pasa a ser tuya. Pasa el ratón por encima para "
            "ver qué hace cada una.");
    if (kind == "bola")
        return QStringLiteral(
            "Estas son las próximas cartas del mazo. Te quedas una y las demás van al fondo. Pasa el ratón "
            "por encima para ver qué hace cada una.");
    if (kind == "gulag")
        return QStringLiteral(
            "Si sale bien, vuelves con 2 almas y el Diablo se queda los sentidos apostados (los elige él). "
            "Si sale mal, quedas eliminado. Cuantos más sentidos apuestes, más fácil es volver. Solo un "
            "jugador por partida vuelve del Gulag: si otro ya volvió, no hay Gulag.");
    if (kind == "choose_part")
        return QStringLiteral(
            "Un reto es un pacto de duelo: tú también hipotecas un sentido. Si pierdes el duelo lo pierdes "
            "para siempre; si lo ganas, lo recuperas.");
    return {};
}

QString MatchLabels::pact_text(const std::string& card, const Action& a, const SeatName& name) {
    const CardDef* d = Cards::def(card);
    QString text = QString::fromStdString(CardText::info(card).text);
    const bool casino = a.extra && a.extra->is_object() && a.extra->contains("game");
    // The rescue note is added after the card's own rules text, and only when the pact is not
    // settled in the casino, where no rescue applies.
    if (CardText::RESCATE.contains(card) && !casino) {
        const auto* term = CardText::TERMS.find("rescate");
        text += QStringLiteral("\n\n") + (term ? qs(*term) : QString()) +
                QStringLiteral(" Mientras tanto ese sentido sigue funcionando.");
        // These two cards get the rescue note without the warning about the end of the round.
        if (card != "serpiente" && card != "mordaza")
            text += QStringLiteral(
                " La ronda acaba cuando les ha tocado a todos: si eres de los últimos, tienes poco tiempo.");
    } else if (casino) {
        // The sense chosen in the action comes first, then the one fixed by the card, then an
        // empty id. The casino wording replaces the card's text instead of extending it.
        const std::string part = a.part ? *a.part : d ? std::string(d->part) : std::string();
        text = QStringLiteral(
                   "Apuestas tu %1 y se decide en el Casino, sin Rescate: si ganas lo recuperas y cobras el "
                   "premio; si pierdes, lo pierdes para siempre.")
                   .arg(sense_name(part));
    }
    // Runs after either branch, so the target line also follows the casino wording. It needs a
    // known card of one of these three types and a target set in the action.
    if (d && (d->type == "alianza" || d->type == "duelo" || d->type == "rival") && a.target)
        text += QStringLiteral("\n\nObjetivo: %1.").arg(name(*a.target));
    return text;
}

}  // namespace vesko
