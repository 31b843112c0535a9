// Reading a match's event log in tests: the types recorded since a point, and
// the last event of a type.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/game.h"

namespace vesko::testing {

// The types of the events recorded since `from`.
inline std::vector<std::string> since(const Game& g, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < g.log.size(); ++i) out.push_back((*g.log[i])["t"]);
    return out;
}

// The last event of `type`; a test failure and null when there is none.
inline const Json& last(const Game& g, const std::string& type) {
    for (auto it = g.log.rbegin(); it != g.log.rend(); ++it)
        if ((**it)["t"] == type) return **it;
    static const Json none;
    ADD_FAILURE() << "no event " << type;
    return none;
}

}  // namespace vesko::testing
