// CasinoContext: what a running casino phase of a match offers the casino
// skills besides the game itself: the phase's multiplier of prize and penalty
// and the seats that played Fantasma del Casino. The match supplies it; the
// games never see it. A skill's secret text is not kept here: the skill returns
// it and the match files it under the seat that played it.
#pragma once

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
};

}  // namespace vesko
