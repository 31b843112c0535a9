// Every value of progression in one place, so balancing is one edit here.
//
// Sizing: a match with a human opponent gives about 60-130 XP, so a new player
// reaches level 5 in about a week of evenings and the last level after a few
// hundred matches. Chips: the cheapest cosmetic costs a handful of matches, the
// taunt pack about two weeks of the daily quests.
#include "perfil/progression.h"

namespace vesko {

const int ProgressionTable::MAX_LEVEL = 30;
const int ProgressionTable::LEVEL_BASE = 100;
const int ProgressionTable::LEVEL_STEP = 50;
const int ProgressionTable::START_CHIPS = 50;
// A match shorter than this gives nothing: quitting early must not farm rewards.
const int ProgressionTable::MIN_ROUNDS = 2;
// Daily XP against bots only; matches with other people have no cap.
const int ProgressionTable::BOT_CAP = 400;
const int ProgressionTable::RENAME_STEP = 100;
const int ProgressionTable::RENAME_MAX = 1000;
const int ProgressionTable::LEVEL_UP_CHIPS = 50;
const int ProgressionTable::STREAK_CHIPS = 5;
const int ProgressionTable::STREAK_CHIPS_MAX = 50;
const int ProgressionTable::RANKING_TOP = 10;

// Level bands: the title of every level from `from_level` to the next band.
const std::vector<LevelBand> ProgressionTable::BANDS = {
    {1, "Alma en pena"},        {5, "Aprendiz de brujo"}, {10, "Tahúr"},
    {15, "Embaucador"},         {20, "Pactista"},         {25, "Mano derecha del Diablo"},
    {30, "Señor del Infierno"},
};

// XP per match, by what happened in it.
const ProgressionTable::MatchXp ProgressionTable::MATCH_XP = {
    .played = 40,
    .per_round = 3,
    .rounds_max = 10,
    .win = 60,
    .per_rescue = 10,
    .rescues_max = 5,
    .per_pact = 4,
    .pacts_max = 5,
    .per_gulag = 10,
    .gulags_max = 3,
    .with_people = 20,
    .chips_played = 10,
    .chips_win = 20,
};

// Three of the daily pool each day, rotating; one weekly quest, rotating.
const int ProgressionTable::DAILY_COUNT = 3;
const std::vector<QuestDef> ProgressionTable::DAILY = {
    {"d_partidas", "Juega 3 partidas", Metric::games, 3, 30, 40},
    {"d_victoria", "Gana 1 partida", Metric::wins, 1, 40, 50},
    {"d_rescates", "Cumple 2 rescates", Metric::rescues, 2, 30, 40},
    {"d_pactos", "Haz 3 pactos", Metric::pacts, 3, 30, 40},
    {"d_rondas", "Juega 15 rondas", Metric::rounds, 15, 30, 40},
    {"d_personas", "Juega 1 partida con otras personas", Metric::human_games, 1, 40, 50},
    {"d_gulag", "Vuelve del Gulag 1 vez", Metric::gulags, 1, 40, 50},
};
const std::vector<QuestDef> ProgressionTable::WEEKLY = {
    {"w_victorias", "Gana 5 partidas", Metric::wins, 5, 150, 200},
    {"w_partidas", "Juega 15 partidas", Metric::games, 15, 150, 200},
    {"w_rescates", "Cumple 10 rescates", Metric::rescues, 10, 150, 200},
    {"w_personas", "Juega 5 partidas con otras personas", Metric::human_games, 5, 150, 200},
};

const std::vector<FeatDef> ProgressionTable::FEATS = {
    {"primera", "Primera sangre", "Gana tu primera partida.", Metric::wins, 1, 50, ""},
    {"veterano", "Veterano", "Juega 50 partidas.", Metric::games, 50, 200, "Veterano"},
    {"centenario", "Centenario", "Juega 100 partidas.", Metric::games, 100, 400, "Centenario"},
    {"rey", "Rey de la mesa", "Gana 25 partidas.", Metric::wins, 25, 300, "Rey de la mesa"},
    {"samaritano", "Buen samaritano", "Cumple 25 rescates.", Metric::rescues, 25, 200, "Samaritano"},
    {"resucitado", "De vuelta del infierno", "Vuelve del Gulag 10 veces.", Metric::gulags, 10, 200,
     "Resucitado"},
    {"firmante", "Firma con sangre", "Haz 100 pactos.", Metric::pacts, 100, 200, "Firma con sangre"},
    {"imparable", "Imparable", "Gana 3 partidas seguidas.", Metric::best_win_streak, 3, 150, "Imparable"},
    {"fiel", "Fiel al Diablo", "Juega 7 días seguidos.", Metric::streak, 7, 200, "Fiel al Diablo"},
    {"sociable", "Buena compañía", "Juega 20 partidas con otras personas.", Metric::human_games, 20, 200,
     "Sociable"},
    {"ileso", "Sin un rasguño", "Gana una partida sin perder ningún sentido.", Metric::flawless_wins, 1, 150,
     "Intocable"},
    {"camaleon", "Mil caras", "Gana con 6 personajes distintos.", Metric::chars_won, 6, 300, "Mil caras"},
};

const std::vector<ShopItem> ProgressionTable::SHOP = {
    {"color_rojo", "color", "Rojo infernal", "Tu nombre arde en rojo.", "c0392b", 150},
    {"color_oro", "color", "Oro viejo", "Tu nombre brilla como el oro.", "f6d65a", 250},
    {"color_veneno", "color", "Verde veneno", "Tu nombre gotea veneno.", "4ea05a", 150},
    {"color_espectro", "color", "Azul espectral", "Tu nombre, frío como un fantasma.", "5a8ee8", 150},
    {"color_maldito", "color", "Violeta maldito", "Tu nombre huele a maldición.", "9b59b6", 200},
    {"color_brasa", "color", "Naranja brasa", "Tu nombre, brasa que no se apaga.", "e8743a", 150},
    {"musica_tango", "musica", "Tango maldito", "Un tango para jugarte el alma.", "tension_tango", 300},
    {"musica_vals", "musica", "Vals del Diablo", "El Diablo baila mientras apuestas.", "casino_vals", 300},
    {"musica_marcha", "musica", "Marcha fúnebre", "Para quien ya se ve ganador.", "tension_marcha", 300},
    {"emotes_pack", "emotes", "Pack de burlas", "Seis burlas más para picar a la mesa.", "burlas", 400},
    {"titulo_tahur", "title", "Título «Tahúr de medianoche»", "Un título para lucir en la sala.",
     "Tahúr de medianoche", 250},
    {"titulo_alma", "title", "Título «Alma vendida»", "Un título para lucir en la sala.", "Alma vendida",
     150},
    {"titulo_azar", "title", "Título «Hijo del azar»", "Un título para lucir en la sala.", "Hijo del azar",
     200},
};

}  // namespace vesko
