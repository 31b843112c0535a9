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
    // Seat -> its casino secrets.
    static const std::vector<std::vector<std::string>>& secrets(const Game& g) { return g._secret; }
};

}  // namespace vesko
