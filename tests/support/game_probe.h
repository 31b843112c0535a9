// Reaches the private rules of Game, so a test can call one rule on a set-up
// state instead of steering a whole match there.
#pragma once

#include "core/game.h"

namespace vesko {

struct GameProbe {
    Game& g;
    int lose(int p, int amount, int src = -1, bool nocap = false) { return g._lose(p, amount, src, nocap); }
    int damage(int p, int amount, int src, bool nocap = false) { return g._damage(p, amount, src, nocap); }
    void heal(int p, int amount) { g._heal(p, amount); }
    void sangre(int p, int amount) { g._sangre(p, amount); }
    void lose_part(int p, int part) { g._lose_part(p, part); }
    void part_back(int p, int part) { g._part_back(p, part); }
    void pleno(int p, int with_part, int without, bool capped = true) {
        g._pleno(p, with_part, without, capped);
    }
    void drain(int amount) { g._drain(amount); }
    void settle() { g._settle(); }
    std::vector<int>& dealt() { return g._dealt; }
    // Attack card `card` of p on t with skill s and meta m, as card play hands it over.
    void play_attack(int p, std::string_view card, int t, std::string_view s = "", std::string_view m = "") {
        g._play_attack(p, *Card::of(card), t, s, m);
    }
    const auto& jobs() const { return g._jobs; }
    bool& auto_pass() { return g._auto_pass; }
    std::vector<int>& manual() { return g._manual; }
    const auto& duda() const { return g._duda; }
    const auto& ctx() const { return g._ctx; }

    // Pacts.
    Pact* pact(int p, std::string_view card) { return g._pact(p, card); }
    void settle_pacts() { g._settle_pacts(); }
    void end_round() { g._end_round(); }
    void check_gag(int p) { g._check_gag(p); }
    void pact_effect(int p, std::string_view card, int t) { g._pact_effect(p, card, t); }
    // Opens a pact record for p as if its card had just been played, without its benefit.
    Pact& open(int p, std::string_view card, int target = -1) {
        const CardDef* d = Cards::def(card);
        Pact pk;
        pk.id = std::string(card);
        pk.part = std::string(d->part);
        pk.target = target;
        pk.turn = g.turn_id;
        g.players[p].parts[part_index(d->part)] = PartState::Hipotecada;
        g.players[p].pacts.push_back(pk);
        return g.players[p].pacts.back();
    }

    // Duels and pact skills.
    void open_duel(int p, int t, std::string_view card, std::string_view game = "") {
        g._open_duel(p, t, *Card::of(card), game);
    }
    bool duel_needs_phase(int p, int t, std::string_view card, std::string_view game = "") const {
        return g._duel_needs_phase(p, t, card, game);
    }
    const auto& duel() const { return g._duel; }
    // The running casino phase, or nullptr.
    Game::CasPhase* cas() const { return g._cas.get(); }
    const auto& picks() const { return g._picks; }
    const auto& pskill() const { return g._pskill; }
    int leader() const { return g._leader(); }
    // The automatic casino game of a duel, played for `seats` with a sense at stake.
    CasinoResult run_casino(std::string_view game, std::vector<int> seats) {
        return g._run_casino(game, std::move(seats), g._stake_record("parte"));
    }
    // Pays holder p's solo pact `card` as if its casino game had ended with `res`.
    void solo_end(int p, std::string card, const CasinoResult& res, int mult = 1) {
        g._solo_end(Game::CasMode{"solo", p, -1, "", "", std::move(card)}, res, mult, {});
    }
    // Cancels the running casino phase, as when one of its seats falls.
    void cas_cancel() { g._cas_cancel(); }

    // Seat -> its casino secrets.
    static const std::vector<std::vector<std::string>>& secrets(const Game& g) { return g._secret; }
    static const Game::CasPhase* cas(const Game& g) { return g._cas.get(); }
};

}  // namespace vesko
