// CasinoContext: what a running casino phase of a match offers the casino
// skills besides the game itself: the phase's multiplier of prize and penalty,
// the seats that played Fantasma del Casino, and each seat's secret texts. The
// match supplies it; the games never see it.
#pragma once

#include <string>

namespace vesko {

class CasinoContext {
  public:
    virtual ~CasinoContext() = default;

    // The multiplier of prize and penalty; 1 when the phase starts.
    virtual int mult() const = 0;
    // Multiplies the multiplier by `factor` (Doble o Nada: 2, or 4 with Amplificador).
    virtual void scale_mult(int factor) = 0;
    // Whether `seat` played Fantasma del Casino in this phase.
    virtual bool fantasma(int seat) const = 0;
    // Marks `seat` as having played Fantasma del Casino.
    virtual void add_fantasma(int seat) = 0;
    // Appends a text only `seat` may read until the phase ends.
    virtual void add_secret(int seat, std::string text) = 0;
};

}  // namespace vesko
