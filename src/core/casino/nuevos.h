// Nuevos: the six house games, one seat against the house: the revolver, higher
// or lower, the rat race, the guillotine, the coffins and the scratch card. One
// class whose kind, set by the factory, picks the game; each game's rules live
// in a file of their own (nuevos_<game>.cpp).
#pragma once

#include <array>
#include <string_view>

#include "core/casino/casino_game.h"

namespace vesko {

// State by kind:
//   revolver, guillotina: `mala` (the loaded chamber or the rope that holds the
//     blade, 0-5), `pasos` (safe steps), `cortadas` (ropes cut; empty for the revolver)
//   mayor_menor: `cartas` (cards shown, the first included), `resto` (the next three)
//   ratas: `orden` (rats by finishing place, the first to arrive first)
//   ataudes: `alma` (the coffin that holds the soul, 0-2)
//   rasca: `filas` (three rows of three symbols 0-4; 1 is the skull)
class Nuevos : public CasinoGame {
  public:
    static constexpr std::array<std::string_view, 6> KINDS = {"revolver",   "mayor_menor", "ratas",
                                                              "guillotina", "ataudes",     "rasca"};
    static constexpr int PASOS_MIN = 2;                            // safe steps before stopping is allowed
    static constexpr int PASOS_MAX = 5;                            // safe steps that win the top prize
    static constexpr int RANGO = 7;                                // higher or lower deals cards 1 to 7
    static constexpr std::array<int, 4> CARTAS_MM = {0, 0, 1, 3};  // cards won by number of hits
    static constexpr std::array<std::string_view, 4> RATAS = {"roja", "azul", "verde", "amarilla"};

    // `kind` must be one of KINDS (the factory sees to it).
    explicit Nuevos(std::string_view kind);

    // The only seat, the first.
    int waiting_for() const override;
    // By kind; see each game's file.
    std::vector<Action> legal_actions() const override;

  protected:
    std::vector<Json> _setup() override;
    std::vector<Json> _apply(const Action& action) override;

  private:
    enum class Game { revolver, mayor_menor, ratas, guillotina, ataudes, rasca };

    // Wins `cards` for the seat alone, or loses for it alone.
    Json _win(int cards, std::string text);
    Json _lose(std::string text);

    // revolver and guillotina
    void _setup_peligro();
    std::vector<Action> _legal_peligro() const;
    std::vector<Json> _apply_peligro(const Json& value);
    // mayor_menor
    void _setup_mayor_menor();
    std::vector<Action> _legal_mayor_menor() const;
    std::vector<Json> _apply_mayor_menor(const Json& value);
    // ratas
    void _setup_ratas();
    std::vector<Json> _apply_ratas(int rat);
    // ataudes
    void _setup_ataudes();
    std::vector<Json> _apply_ataudes(int coffin);
    // rasca
    void _setup_rasca();
    std::vector<Json> _apply_rasca(int row);
    // A row of three raw draws modulo 5, never three equal symbols.
    Json _fila_mala();

    Game _game;
};

}  // namespace vesko
