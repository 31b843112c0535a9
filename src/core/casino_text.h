// CasinoText: the Spanish words of the ten casino games and of the laws, for
// every screen that shows a casino table or a law: names, rules, guides, prizes,
// the dealer's lines and the phrases of stakes, bids and bets. It also counts a
// twenty-one hand and the chance that one more card busts it. No state.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vesko {

// An image of the art manifest: its id and the frame shown.
struct ArtFrame {
    std::string art;
    int frame = 0;
    bool operator==(const ArtFrame&) const = default;
};

// One step of a game's guide: an icon and one or two sentences.
struct CasinoStep {
    ArtFrame icon;
    std::string_view text;
};

// What a casino phase puts at risk and what it can win, with their icons.
struct StakeInfo {
    std::string risk;
    ArtFrame risk_icon;
    std::string prize;
    ArtFrame prize_icon;
};

// What the dealer's line is about; every field has its "absent" default.
struct NarrateCtx {
    bool mine = false;               // the viewer is the one to decide
    std::string who;                 // display name of the player the line is about
    std::string stake;               // "alma" for a soul bet, anything else for a sense at stake
    int mult = 1;                    // stake multiplier
    bool bust = false;               // the twenty-one hand went over 21
    bool window = false;             // last chance before the result
    Json bid;                        // the current dice bid {q, face, seat}, or null
    std::string bidder = "Alguien";  // display name of the bid's seat
    int up = 0;                      // rank of the dealer's face-up card
    int total = 0;                   // the viewer's twenty-one total
};

struct CasinoText {
    // The ten game ids, in the order of the game tables.
    static constexpr std::array<std::string_view, 10> GAMES = {
        "moneda",      "dados", "veintiuno",  "ruleta",  "revolver",
        "mayor_menor", "ratas", "guillotina", "ataudes", "rasca"};
    // Die-face words by face - 1.
    static constexpr std::array<std::string_view, 6> FACE_ONE = {"uno",    "dos",   "tres",
                                                                 "cuatro", "cinco", "seis"};
    static constexpr std::array<std::string_view, 6> FACE_MANY = {"unos",    "doses",  "treses",
                                                                  "cuatros", "cincos", "seises"};

    // Game id -> display name.
    static const std::map<std::string_view, std::string_view>& NAME();
    // House game id -> prize line.
    static const std::map<std::string_view, std::string_view>& PRIZE();
    // Game id -> rules summary.
    static const std::map<std::string_view, std::string_view>& RULE();
    // Game id -> the four steps of its guide, in order.
    static const std::map<std::string_view, std::array<CasinoStep, 4>>& STEPS();
    // Law id -> what the law does, for the law wheel.
    static const std::map<std::string_view, std::string_view>& LAW_WHY();

    // "%d alma" for 1, else "%d almas".
    static std::string _souls(int k);
    // "%d carta" for 1, else "%d cartas".
    static std::string _cards(int k);
    // The sense id whose display name is `name`, ignoring case; "ojos" when none is.
    static std::string _part_id(std::string_view name);

    // "al menos <q> <face word>", singular for q = 1.
    static std::string bid_phrase(int q, int face);
    // "<n> <face word>", singular for n = 1.
    static std::string count_phrase(int n, int face);
    // What doubting the bid {q, face, ...} means; a refusal text when the bid is null.
    static std::string doubt_tip(const Json& bid);
    // What bidding (q, face) means when `doubter` doubts it.
    static std::string raise_tip(int q, int face, std::string_view doubter);
    // Board label of a roulette bet record.
    static std::string bet_label(const Json& bet);
    // Tooltip of a roulette bet record: when it wins and what it pays.
    static std::string bet_tip(const Json& bet);

    // Twenty-one total of ranks 1-13: aces 11 (1 while above 21), faces 10.
    static int total21(const std::vector<int>& ranks);
    // Chance in [0, 1] that one more card from a full deck, less the hand and the
    // dealer's up card (0: none shown), takes the hand over 21.
    static double bust_chance(const std::vector<int>& ranks, int dealer_up);
    // "A" for 1, "J" for 11, "Q" for 12, "K" for 13, else the number.
    static std::string rank_label(int r);

    // Risk and prize of a stake ("alma" or a sense) in a game with `seats_n` seats;
    // `part` is the staked sense's display name ("" when unknown).
    static StakeInfo stake_info(std::string_view stake, std::string_view game, int seats_n,
                                std::string_view part = "", int mult = 1);
    // The dealer's line for a game in a phase ("skill", "sabotage", "intro", "step",
    // "result", or anything else for the decision itself).
    static std::string narrate(std::string_view game, std::string_view phase, const NarrateCtx& ctx);
    // What casino skill `card` would do now, from the pending casino decision
    // (its `dice`, `hand` and `slot` where present); another card's rules text.
    static std::string skill_now(std::string_view card, std::string_view game, const Json& pending);
    // Result headline for seat `me` (-1 for a spectator); `names` gives a seat's display name.
    static std::string result_title(int me, const std::vector<int>& winners, const std::vector<int>& losers,
                                    const std::function<std::string(int)>& names);
    // A one-line consequence when the result has none of its own.
    static std::string fallback_consequence(std::string_view stake, bool won);
};

}  // namespace vesko
