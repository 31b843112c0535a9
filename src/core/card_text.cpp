/*
 * Supplies the Spanish wording for cards, senses and pacts, and explains to a player why a card
 * cannot be played now. The constant tables map ids to text, and the functions join them with the
 * rows of Cards::DEFS, mostly with a fallback for unknown keys. ui_family folds the six families
 * of DEFS into four display groups, while prices and refusals go by the original family. For a
 * refusal, context first condenses a View into a ReasonContext, and reason then tests that in a
 * fixed order where the first match wins. Nothing here changes game state.
 */
#include "core/card_text.h"

#include <algorithm>

#include <fmt/printf.h>

#include "core/game.h"
#include "core/view.h"

namespace vesko {

// The keys are the sense ids used in the part column of DEFS, so reason can look a pact's part up
// here directly. PART_COLOR and PART_DOES use the same five keys, and a renamed sense has to
// change in all of them.
const TextTable<std::string_view, N_PARTS> CardText::PART_NAME = {{{
    {"ojos", "Ojos"},
    {"oidos", "Oídos"},
    {"lengua", "Lengua"},
    {"manos", "Manos"},
    {"olfato", "Olfato"},
}}};

// Colours are bare six-digit hex strings without a leading mark, the same form as in STATE_COLOR
// and FAMILY.
const TextTable<std::string_view, N_PARTS> CardText::PART_COLOR = {{{
    {"ojos", "5aa0e8"},
    {"oidos", "b07ae8"},
    {"lengua", "e8627a"},
    {"manos", "e8b45a"},
    {"olfato", "6ad0a0"},
}}};

// The hand sizes 6 and 4 and the Garra limit are written out as prose. Nothing links them to the
// rules, so a change of those numbers has to be repeated here.
const TextTable<std::string_view, N_PARTS> CardText::PART_DOES = {{{
    {"ojos",
     "Con los Ojos ves las almas de todos los rivales y lees bien tus cartas. Sin ellos juegas a ciegas."},
    {"oidos", "Con los Oídos entiendes al crupier y oyes la campana del Pulso. Sin ellos solo oyes ruido."},
    {"lengua",
     "Con la Lengua puedes proponer alianzas y anunciar cualquier carta con Carta Falsa. Sin ella no puedes "
     "hablar: no propones alianzas, y con Carta Falsa anuncias solo Garra."},
    {"manos",
     "Con las Manos tienes hasta 6 cartas y juegas con pulso firme. Sin ellas solo 4, y a veces la carta se "
     "te cae sobre otro jugador."},
    {"olfato", "Con el Olfato ves el frasco de azufre: cuántos Ataques quedan en el mazo. Sin él no lo ves."},
}}};

// The keys are feminine state ids, while the labels are masculine to agree with "sentido".
// part_tip looks states up here; reason writes its own lower-case words from the PartState enum
// instead.
const TextTable<std::string_view, 3> CardText::STATE_NAME = {{{
    {"intacta", "Intacto"},
    {"hipotecada", "Hipotecado"},
    {"perdida", "Perdido"},
}}};

const TextTable<std::string_view, 3> CardText::STATE_COLOR = {{{
    {"intacta", "4ea05a"},
    {"hipotecada", "f08a24"},
    {"perdida", "b0141e"},
}}};

const TextTable<std::string_view, 3> CardText::STATE_DOES = {{{
    {"intacta", "Lo tienes y no le debes nada al Diablo."},
    {"hipotecada",
     "Lo has dejado como prenda en un pacto. Mientras tanto sigue funcionando. Si no cumples el Rescate del "
     "pacto, lo pierdes: si hipotecas el Olfato con Sangre Fresca y te quitan un alma esa ronda, el Diablo "
     "se lo queda."},
    {"perdida",
     "El Diablo se lo ha quedado y ya no te sirve. Solo un pleno en la Ruleta del Casino te lo puede "
     "devolver."},
}}};

// The keys must cover each value ui_family can return, because family_color and info dereference
// the result of find without testing it. "habilidad" is a display group and not a family in DEFS:
// it stands for casino, habpacto and habmundana together.
const TextTable<FamilyText, 4> CardText::FAMILY = {{{
    {"mundana",
     {"Mundana", "e8dcc0", "reverso_mundana", "Cartas de todos los días: atacan, defienden o te ayudan."}},
    {"pacto",
     {"Pacto", "e8402a", "reverso_pacto",
      "Hipotecas un sentido a cambio de un beneficio; lo recuperas si cumples el Rescate."}},
    {"habilidad",
     {"Habilidad", "4ea05a", "reverso_casino", "Trucos que acompañan a otra carta, al Casino o a un pacto."}},
    {"meta", {"Meta", "f6d65a", "reverso_meta", "Mejora una Habilidad y se juega junto a ella."}},
}}};

// Keyed by the type column of DEFS. info consults it after testing for the three skill families,
// which get a more exact label such as "Habilidad de Casino".
const TextTable<std::string_view, 9> CardText::TYPE_LABEL = {{{
    {"ataque", "Ataque"},
    {"defensa", "Defensa"},
    {"utilidad", "Utilidad"},
    {"solo", "Pacto en solitario"},
    {"alianza", "Pacto de Alianza (con otro jugador)"},
    {"duelo", "Pacto de Duelo (contra otro jugador)"},
    {"rival", "Pacto contra otro jugador"},
    {"habilidad", "Habilidad"},
    {"meta", "Metahabilidad"},
}}};

// One line for each of the 80 ids, grouped by wording and not in DEFS order. A missing id would
// not break anything, as info then leaves the who field as it is.
const TextTable<std::string_view, 80> CardText::WHO = {{{
    {"garra", "Eliges a un rival."},
    {"colmillo", "Eliges a un rival."},
    {"maldicion", "Eliges a un rival."},
    {"guadana", "Eliges a un rival."},
    {"clavo", "Eliges a un rival."},
    {"hacha", "Eliges a un rival."},
    {"arana", "Eliges a un rival."},
    {"garfio", "Eliges a un rival."},
    {"hoz", "Daña a todos los demás a la vez; no eliges."},
    {"sangria", "Eliges a un rival. Necesitas 2 almas o más."},
    {"escudo", "Se usa sola, cuando te atacan: te sale una ventana para usarla."},
    {"espejo", "Se usa sola, cuando te atacan: te sale una ventana para usarla."},
    {"vudu", "Se usa sola, cuando te atacan: te sale una ventana para usarla."},
    {"ataud", "Se usa sola, cuando te atacan: te sale una ventana para usarla."},
    {"humo", "Se usa sola, cuando te atacan: te sale una ventana para usarla."},
    {"caliz", "Sobre ti mismo; no eliges. Solo si te falta alguna alma."},
    {"cadena", "Eliges a un rival que no esté ya encadenado."},
    {"mano", "Eliges a un rival que tenga cartas."},
    {"destinos", "Eliges a un rival que tenga cartas."},
    {"enjambre", "Eliges a un rival; el segundo sale al azar."},
    {"rayo", "Eliges a un rival. Necesitas haber perdido algún sentido."},
    {"juicio", "Eliges a un rival. Solo con 2 almas o menos."},
    {"chivo", "Se usa sola, cuando te atacan y queda un tercer jugador."},
    {"peste", "A todos los rivales a la vez; no eliges."},
    {"ladron", "Sobre ti; no eliges."},
    {"reloj", "Sobre ti; no eliges."},
    {"bola", "Sobre ti; luego eliges la carta."},
    {"campana", "A toda la mesa; no eliges."},
    {"llave", "Sobre ti. Necesitas tener algún sentido hipotecado."},
    {"diezmo", "A todos los rivales con 3 cartas o más; no eliges."},
    {"vision", "Sobre ti; hipotecas tus Ojos."},
    {"ojoporojo", "Sobre ti; hipotecas tus Ojos."},
    {"vigilia", "Sobre ti; hipotecas tus Ojos."},
    {"serpiente", "Sobre ti; hipotecas tu Lengua."},
    {"sangrefresca", "Sobre ti; hipotecas tu Olfato."},
    {"dragon", "Sobre ti; hipotecas tu Olfato."},
    {"rastro", "Sobre ti; hipotecas tu Olfato."},
    {"ecos", "Sobre ti; hipotecas tus Oídos."},
    {"puno", "Sobre ti; hipotecas tus Manos."},
    {"dosuno", "Eliges a un aliado y a un enemigo común. El aliado debe aceptar. Hipotecáis las Manos."},
    {"juramento", "Eliges a un aliado, que debe aceptar. Hipotecáis el Olfato."},
    {"mercado", "Eliges a un aliado, que debe aceptar. Hipotecáis los Oídos."},
    {"pulso", "Eliges a un rival, que elige qué sentido apuesta. Tú hipotecas las Manos."},
    {"moneda", "Eliges a un rival, que elige qué sentido apuesta. Tú hipotecas los Oídos."},
    {"mordaza", "Eliges a un rival. Hipotecas tu Lengua."},
    {"intercambio", "Eliges a un rival. Hipotecas tu Lengua."},
    {"testimonio", "Eliges a un rival. Hipotecas tu Lengua."},
    {"ultima", "Eliges a un rival. Hipotecas tu Lengua."},
    {"maldeojo", "Eliges a un rival. Hipotecas tus Ojos."},
    {"cuervo", "Eliges a un rival. Hipotecas tus Ojos."},
    {"confesor", "Eliges a un rival. Hipotecas tus Oídos."},
    {"sirena", "Eliges a un rival. Hipotecas tus Oídos."},
    {"midas", "Eliges a un rival. Hipotecas tus Manos."},
    {"titiritero", "Eliges a un rival. Hipotecas tus Manos."},
    {"flor", "Eliges a un rival. Hipotecas tu Olfato."},
    {"dadocargado", "Se juega durante una partida de Dados del Casino."},
    {"cubiletedoble", "Se juega durante una partida de Dados del Casino."},
    {"ojocubilete", "Se juega durante una partida de Dados del Casino."},
    {"asmanga", "Se juega durante el Veintiuno del Casino."},
    {"cartamarcada", "Se juega durante el Veintiuno del Casino."},
    {"bancasudorosa", "Se juega durante el Veintiuno del Casino."},
    {"bolapesada", "Se juega durante la Ruleta del Casino."},
    {"casillamaldita", "Se juega durante la Ruleta del Casino."},
    {"monedadoble", "Se juega durante la Moneda del Casino."},
    {"dobleonada", "Se juega durante cualquier juego del Casino."},
    {"sabotaje", "Se usa sola, cuando un rival juega una Habilidad en el Casino."},
    {"fantasmacasino", "Se juega durante una apuesta del Casino."},
    {"prorroga", "Eliges uno de tus pactos activos."},
    {"fianza", "Eliges uno de tus pactos activos."},
    {"sustituto", "Eliges uno de tus pactos activos."},
    {"rescision", "Eliges uno de tus pactos activos."},
    {"testigomudo", "Se usa sola, cuando otro jugador juega una Habilidad de Pacto."},
    {"golpetraicionero", "Acompaña a un Ataque: elige primero el Ataque."},
    {"ecosangre", "Acompaña a un Ataque: elige primero el Ataque."},
    {"contrapeso", "Acompaña a un Escudo cuando te atacan."},
    {"cartafalsa", "Acompaña a otra carta: la juegas boca abajo y dices que es otra."},
    {"prisa", "Acompaña a una carta Mundana: elige primero esa carta."},
    {"amplificador", "Acompaña a una Habilidad: elige primero la Habilidad."},
    {"sello", "Acompaña a una Habilidad: elige primero la Habilidad."},
    {"contraclausula", "Acompaña a Sabotaje o Testigo Mudo."},
}}};

const TextTable<std::string_view, 5> CardText::TERMS = {{{
    {"rescate",
     "El Rescate es la tarea que te devuelve el sentido que dejaste como prenda en un pacto. Si no la "
     "cumples a tiempo, el Diablo se queda ese sentido."},
    {"pa", "Puntos de acción: tienes 2 en cada turno y cada carta que juegas gasta 1, también los pactos."},
    {"mazo", "El mazo del crupier: de aquí salen las cartas que robas."},
    {"descarte", "El montón de descarte: cuando el mazo se acaba, se baraja y vuelve a ser el mazo."},
    {"ley", "Cada ronda el Diablo impone una Ley que cambia las reglas hasta la ronda siguiente."},
}}};

// Each pact has a short form and a full sentence. There are 23 rows for 25 pacts: pulso and moneda
// are settled by a contest and have no Rescate in their rules text. For the 15 pacts with a rescue
// tag in DEFS the short form follows the tag: dmg reads "haz daño", foe "que le peguen", safe "que
// no te peguen". Changing a tag there means changing the row here.
const TextTable<RescueText, 23> CardText::RESCATE = {{{
    {"vision", {"haz daño", "hazle daño a otro jugador antes de que acabe la ronda"}},
    {"ojoporojo", {"acierta un Ataque", "haz daño con tu próximo Ataque (si te lo bloquean, no cuenta)"}},
    {"serpiente", {"juega 2 cartas más", "juega 2 cartas más en este mismo turno"}},
    {"sangrefresca", {"que no te peguen", "no pierdas ningún alma esta ronda"}},
    {"dosuno", {"quitadle 2 almas", "que el objetivo pierda 2 almas o más esta ronda"}},
    {"juramento", {"sobrevivid", "que sigáis vivos los dos al acabar la ronda"}},
    {"mercado", {"juega la carta", "juega esta ronda la carta que te ha dado tu aliado"}},
    {"mordaza", {"que le peguen", "que tu objetivo reciba daño antes de su próximo turno"}},
    {"maldeojo", {"que le peguen", "que ese rival pierda 1 alma o más antes de que acabe la ronda"}},
    {"confesor", {"que le peguen", "que ese rival pierda 1 alma o más antes de que acabe la ronda"}},
    {"testimonio", {"que le peguen", "que ese rival pierda 1 alma o más antes de que acabe la ronda"}},
    {"titiritero", {"que le peguen", "que ese rival pierda 1 alma o más antes de que acabe la ronda"}},
    {"cuervo", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"vigilia", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"ecos", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"ultima", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"midas", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"puno", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"rastro", {"haz daño", "quítale 1 alma o más a un rival antes de que acabe la ronda"}},
    {"sirena", {"que no te peguen", "no pierdas ni 1 alma hasta que acabe la ronda"}},
    {"intercambio", {"que no te peguen", "no pierdas ni 1 alma hasta que acabe la ronda"}},
    {"dragon", {"que no te peguen", "no pierdas ni 1 alma hasta que acabe la ronda"}},
    {"flor", {"que no te peguen", "no pierdas ni 1 alma hasta que acabe la ronda"}},
}}};

namespace {

// An empty view marks an unknown id. No row of DEFS has an empty family, so callers can tell the
// two cases apart.
std::string_view family_of(std::string_view id) {
    const CardDef* d = Cards::def(id);
    return d ? d->family : std::string_view();
}

}  // namespace

std::string CardText::name_of(std::string_view id) {
    return Cards::name(id);
}

// Examples: garra gives "mundana", prisa and sabotaje give "habilidad", sello gives "meta". An
// unknown id is shown as mundana. Since the last return catches whatever is left, a family added
// to DEFS would appear as a skill until it gets a test here. The views returned point at literals
// and outlive the id passed in.
std::string_view CardText::ui_family(std::string_view id) {
    const std::string_view f = family_of(id);
    if (f == "pacto" || f == "meta") return f;
    if (f.empty() || f == "mundana") return "mundana";
    return "habilidad";
}

std::string_view CardText::family_color(std::string_view id) {
    // The dereference needs no null test because the four values of ui_family are exactly the four
    // keys of FAMILY.
    return FAMILY.find(ui_family(id))->color;
}

// cost_text, cost_badge and reason all ask this one function, so a card added to REACTIVE changes
// its price text, its badge and its refusal together.
bool CardText::is_reactive(std::string_view id) {
    return std::find(REACTIVE.begin(), REACTIVE.end(), id) != REACTIVE.end();
}

// The order of the tests carries the rules. Families are settled before is_reactive, so sabotaje
// gets its own "Gratis". A pact at the normal price matches no family test and ends at "1 PA";
// with pact_cost 2 it reads "2 PA (por la Ley de esta ronda)". An habpacto card that is not
// reactive also ends at "1 PA".
std::string CardText::cost_text(std::string_view id, int pact_cost) {
    const std::string_view f = family_of(id);
    if (f == "pacto" && pact_cost > 1) return fmt::sprintf("%d PA (por la Ley de esta ronda)", pact_cost);
    if (f == "meta") return "Gratis (acompaña)";
    if (f == "habmundana") return id == "prisa" ? "0 PA (acompaña)" : "Gratis (acompaña)";
    if (f == "casino") return id == "sabotaje" ? "Gratis" : "1 PA en tu turno · gratis como reacción";
    if (is_reactive(id)) return "Gratis (reacción)";
    return "1 PA";
}

// The short counterpart of cost_text. Pacts come first so that a price of 2 shows as "2", and "+"
// marks cards that cost nothing of their own. A casino card outside REACTIVE shows "1", its price
// on the player's own turn.
std::string CardText::cost_badge(std::string_view id, int pact_cost) {
    const std::string_view f = family_of(id);
    if (f == "pacto") return std::to_string(pact_cost);
    if (f == "meta" || f == "habmundana" || is_reactive(id)) return "+";
    return "1";
}

// Works for any id. An unknown one gets itself as name, the mundana look and a cost, while the
// label, text and damage keep the defaults of CardInfo. The family stored is the display group, so
// prisa comes out as "habilidad" and not "habmundana".
CardInfo CardText::info(std::string_view id, int pact_cost) {
    const CardDef* d = Cards::def(id);
    const std::string_view fam = ui_family(id);
    const FamilyText& ft = *FAMILY.find(fam);
    CardInfo out;
    out.id = std::string(id);
    out.name = name_of(id);
    out.family = std::string(fam);
    out.family_label = std::string(ft.label);
    out.color = std::string(ft.color);
    if (d) {
        if (d->family == "casino")
            out.type_label = "Habilidad de Casino";
        else if (d->family == "habpacto")
            out.type_label = "Habilidad de Pacto";
        else if (d->family == "habmundana")
            out.type_label = "Habilidad Mundana";
        else if (const auto* t = TYPE_LABEL.find(d->type))
            out.type_label = std::string(*t);
        out.text = std::string(d->text);
        // Turns the -1 for absent into 0, so escudo and maldicion both arrive as 0 and cannot be
        // told apart by this field.
        out.dmg = std::max(d->dmg, 0);
    }
    out.cost = cost_text(id, pact_cost);
    if (const auto* w = WHO.find(id)) out.who = std::string(*w);
    return out;
}

// Meant for a card already known to be unplayable: it does not decide that, and the final return
// still gives a reason when no test matched. The tests run from the general to the particular, so
// the player reads the obstacle that comes first. With no PA and a mortgaged sense, for instance,
// a pact reports the PA.
std::string CardText::reason(std::string_view id, const ReasonContext& ctx) {
    const CardDef* d = Cards::def(id);
    const std::string_view f = d ? d->family : std::string_view();
    if (!ctx.mine) return "Ahora no es tu turno.";
    if (ctx.pending) return "Primero responde a la decisión abierta.";
    if (is_reactive(id)) return "Esta carta no se juega en tu turno: se usa cuando te toca reaccionar.";
    // Stands before the PA test because these cards are attached to another one; telling their
    // owner that PA are lacking would miss the point.
    if (f == "habmundana" || f == "meta")
        return "Acompaña a otra carta: elige primero la carta principal y se te ofrecerá añadirla.";
    if (f == "casino")
        return "Solo se usa dentro de una partida de Casino. Con ella en la mano puedes apostar 1 alma en el "
               "Casino (botón Casino).";
    if (ctx.pa < 1) return "No te quedan PA este turno.";
    // An unknown soul count blocks neither way: 9 passes Sangría and Juicio's tests, 0 passes Cáliz's.
    if (id == "sangria" && ctx.souls.value_or(9) < 2)
        return "La Sangría te cuesta 1 alma: necesitas 2 o más.";
    if (id == "juicio" && ctx.souls.value_or(9) > 2)
        return "El Juicio Final es el último recurso: solo se juega con 2 almas o menos.";
    if (id == "caliz" && ctx.souls.value_or(0) >= ctx.max_souls) return "Tus almas ya están al máximo.";
    if (f == "pacto") {
        if (ctx.part_state != PartState::Intacta) {
            // d cannot be null here: f equals "pacto" only when the row was found.
            const std::string_view part = d->part;
            const auto* name = PART_NAME.find(part);
            // Intacta is already excluded, so whatever is not Hipotecada is reported as lost.
            return fmt::sprintf("Tu %s ya está %s: solo puedes hipotecar sentidos intactos.",
                                std::string(name ? *name : part),
                                ctx.part_state == PartState::Hipotecada ? "hipotecado" : "perdido");
        }
        // Passes the PA that would remain after paying for the pact: with 2 PA and a price of 2
        // that is 0. Under the doubled price a player with 1 PA gives -1, since the test above
        // only asks for at least 1.
        if (!Game::rescue_reachable(id, ctx.pa - ctx.pact_cost, ctx.hand))
            return "No te quedan PA para cumplirlo";
        return "Solo puedes hacer un pacto por turno, y no puedes repetir el mismo ni usarlo sin un objetivo "
               "válido.";
    }
    if (f == "habpacto") return "Necesitas un pacto activo sobre el que usarla.";
    return "Ahora mismo no hay un objetivo válido para esta carta.";
}

// Copies what reason needs out of the View. mine comes from the caller and is not worked out here.
ReasonContext CardText::context(const View& v, std::string_view id, bool mine) {
    ReasonContext c;
    c.mine = mine;
    c.pending = !v.pending.empty();
    c.pa = v.pa;
    c.hand = v.hand;
    // The one place here where the Law sets the price of a pact. The id must match the law's id
    // exactly, or the price stays 1.
    c.pact_cost = v.law_id == "pacto_doble" ? 2 : 1;
    // Without a valid seat there is no own player to read. Returning early leaves the souls
    // unknown, the case reason handles with value_or, and avoids an index outside players.
    if (v.me < 0 || v.me >= int(v.players.size())) return c;
    const ViewPlayer& own = v.players[v.me];
    c.souls = own.souls;
    c.max_souls = own.max_souls;
    const CardDef* d = Cards::def(id);
    // The index is used only when it is not negative, so an unknown card, which gives -1, leaves
    // part_state at its default.
    if (const int k = d ? part_index(d->part) : -1; k >= 0) c.part_state = own.parts[k];
    return c;
}

// Unknown keys do not fail: the part or state is printed as given and its description stays blank.
// "ojos" with "hipotecada" starts with "Ojos (Hipotecado)", followed by what the sense does and,
// after an empty line, what the state means.
std::string CardText::part_tip(std::string_view part, std::string_view state) {
    const auto* pn = PART_NAME.find(part);
    const auto* sn = STATE_NAME.find(state);
    const auto* pd = PART_DOES.find(part);
    const auto* sd = STATE_DOES.find(state);
    return fmt::sprintf("%s (%s)\n%s\n\n%s", std::string(pn ? *pn : part), std::string(sn ? *sn : state),
                        std::string(pd ? *pd : ""), std::string(sd ? *sd : ""));
}

}  // namespace vesko
