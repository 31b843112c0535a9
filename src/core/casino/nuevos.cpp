/*
 * Routes the common game steps to one of six single-seat games. The constructor turns the kind
 * text into _game, and set-up, legal actions and apply each switch on it, with revolver and
 * guillotina sharing one set of methods. Wins and losses of the games end in _win and _lose, which
 * name the first seat alone.
 */
#include "core/casino/nuevos.h"

#include <algorithm>
#include <cassert>

namespace vesko {

Nuevos::Nuevos(std::string_view kind) : CasinoGame(std::string(kind)) {
    const auto it = std::find(KINDS.begin(), KINDS.end(), kind);
    assert(it != KINDS.end());
    // The position in KINDS becomes the enum value, so both lists must keep the same order: ratas
    // is index 2 in each. An unknown kind stops at the assert, or plays as revolver where asserts
    // are compiled out.
    _game = it == KINDS.end() ? Game::revolver : Game(it - KINDS.begin());
}

int Nuevos::waiting_for() const {
    return _running() ? seats()[0] : -1;
}

std::vector<Action> Nuevos::legal_actions() const {
    if (!_running()) return {};
    switch (_game) {
        case Game::revolver:
        case Game::guillotina:
            return _legal_peligro();
        case Game::mayor_menor:
            return _legal_mayor_menor();
        case Game::ratas:
            return {_choose(0), _choose(1), _choose(2), _choose(3)};
        case Game::ataudes:
        case Game::rasca:
            return {_choose(0), _choose(1), _choose(2)};
    }
    return {};
}

std::vector<Json> Nuevos::_setup() {
    switch (_game) {
        case Game::revolver:
        case Game::guillotina:
            _setup_peligro();
            break;
        case Game::mayor_menor:
            _setup_mayor_menor();
            break;
        case Game::ratas:
            _setup_ratas();
            break;
        case Game::ataudes:
            _setup_ataudes();
            break;
        case Game::rasca:
            _setup_rasca();
            break;
    }
    return {};
}

std::vector<Json> Nuevos::_apply(const Action& action) {
    const Json& v = *action.value;
    switch (_game) {
        case Game::revolver:
        case Game::guillotina:
            // Passed on as Json because this game and mayor_menor also accept the text
            // "plantarse"; the other three take only a whole number.
            return _apply_peligro(v);
        case Game::mayor_menor:
            return _apply_mayor_menor(v);
        case Game::ratas:
            return _apply_ratas(v.get<int>());
        case Game::ataudes:
            return _apply_ataudes(v.get<int>());
        case Game::rasca:
            return _apply_rasca(v.get<int>());
    }
    return {};
}

Json Nuevos::_win(int cards, std::string text) {
    return _finish({seats()[0]}, {}, std::move(text), cards);
}

Json Nuevos::_lose(std::string text) {
    return _finish({}, {seats()[0]}, std::move(text));
}

}  // namespace vesko
