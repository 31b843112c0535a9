// A bot generator for tests: it records every draw a decision takes and, when
// given a script, answers from it instead of from a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ai/bot.h"
#include "core/rng.h"

namespace vesko::testing {

struct Draw {
    std::string kind;      // "range", "raw" or "real"
    int64_t a = 0, b = 0;  // the closed range of a "range" draw
    bool operator==(const Draw&) const = default;
};

inline void PrintTo(const Draw& d, std::ostream* os) {
    *os << d.kind;
    if (d.kind == "range") *os << "[" << d.a << "," << d.b << "]";
}

inline Draw range_draw(int64_t a, int64_t b) {
    return {"range", a, b};
}
inline const Draw REAL{"real"};
inline const Draw RAW{"raw"};

// Answers scripted values in order (reals for real(), whole numbers for
// range() and raw()); past the script it falls back to a seeded generator.
// A scripted range answer outside the asked range fails the test.
class RecordingDraws final : public BotDraws {
  public:
    explicit RecordingDraws(int64_t seed = 1) : _rng(seed) {}

    RecordingDraws& reals(std::initializer_list<double> v) {
        _reals.insert(_reals.end(), v);
        return *this;
    }
    RecordingDraws& wholes(std::initializer_list<int64_t> v) {
        _wholes.insert(_wholes.end(), v);
        return *this;
    }

    int64_t range(int64_t a, int64_t b) override {
        log.push_back({"range", a, b});
        if (_wholes.empty()) return _rng.range(a, b);
        const int64_t v = _wholes.front();
        _wholes.pop_front();
        EXPECT_TRUE(v >= a && v <= b) << "scripted " << v << " outside [" << a << "," << b << "]";
        return v;
    }
    uint32_t raw() override {
        log.push_back({"raw"});
        if (_wholes.empty()) return _rng.raw();
        const int64_t v = _wholes.front();
        _wholes.pop_front();
        return uint32_t(v);
    }
    double real() override {
        log.push_back({"real"});
        if (_reals.empty()) return _rng.real();
        const double v = _reals.front();
        _reals.pop_front();
        return v;
    }

    std::vector<Draw> log;  // every draw taken, in order

  private:
    Rng _rng;
    std::deque<double> _reals;
    std::deque<int64_t> _wholes;
};

}  // namespace vesko::testing
