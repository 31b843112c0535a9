// The match options a Game is created with, read from their record form. Every
// key is optional; a value of the wrong kind or out of range is reported on
// standard error and replaced by a sane one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/sense_ids.h"

namespace vesko {

struct MatchOptions {
    std::string logdir;       // "" : no match log
    bool laws = true;         // a law every round
    bool skills = true;       // the deck holds the 26 skill cards
    bool auto_pass = true;    // settling passes a seat that can only pass
    std::vector<int> manual;  // seats never passed automatically
    bool gulag = false;
    int turn_cap = 4;  // 0: no cap
    int start_souls = 5;
    int catchup = 1;                              // extra cards for every seat but seat 0
    std::vector<std::array<bool, N_PARTS>> lost;  // by seat: senses lost from the start
    std::vector<int> chars;                       // by seat: character index, -1 none

    // Reads `opts` for a match of `n` seats.
    static MatchOptions read(const Json& opts, int n);
};

}  // namespace vesko
