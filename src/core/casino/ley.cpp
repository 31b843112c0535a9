/*
 * Holds the fixed table of laws and draws from it. roll picks one entry by position and hands back
 * a copy, while to_json writes a law as a record with its modifier nested under mods.
 */
#include "core/casino/ley.h"

#include "core/rng.h"

namespace vesko {

Json Law::to_json() const {
    // The doubled braces make mods an object with one key; a single pair would become a two-item
    // array.
    return {{"id", id}, {"text", text}, {"mods", {{mod_key, mod_value}}}};
}

const std::array<Law, 10>& Ley::LEYES() {
    static const std::array<Law, 10> table = {{
        {"ataque_mas", "Los Ataques hacen +1.", "attack_bonus", 1},
        {"pacto_doble", "Los Pactos cuestan doble.", "pact_cost_mult", 2},
        {"sin_curar", "Nadie puede curarse.", "no_heal", true},
        {"duelo_moneda", "Cada Duelo se resuelve con la Moneda.", "duel_game", "moneda"},
        {"ataque_menos", "Los Ataques hacen -1 (mínimo 1).", "attack_bonus", -1},
        {"robo_extra", "Todos roban una carta extra al empezar su turno.", "extra_draw", 1},
        {"sin_defensa", "Las Defensas no funcionan esta ronda.", "no_defense", true},
        {"hambre", "El Diablo cobra: todos pierden 1 alma al acabar la ronda.", "round_end_damage", 1},
        {"casino_gratis", "Las Habilidades de Casino no cuestan PA.", "free_casino_skills", true},
        {"mala_racha", "El Tallador se lo pone difícil al que va ganando.", "luck_penalty", 0.1},
    }};
    return table;
}

Law Ley::roll(Rng& rng) {
    // The 10 must match the table's size; a raw draw of 23 gives index 3, duelo_moneda.
    return LEYES()[rng.raw() % 10];
}

}  // namespace vesko
