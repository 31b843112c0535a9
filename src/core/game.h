// Game: the rules engine of one match. A plain object driven by its caller:
// read `waiting_for`, take legal_actions(), choose one, call apply(), which runs
// the rules up to the next decision and returns the events it recorded. Every
// random decision draws from the match generator `rng`, so a match replays
// exactly from its seed, its options and its actions.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/action.h"
#include "core/casino/casino_context.h"
#include "core/casino/casino_game.h"
#include "core/casino/ley.h"
#include "core/json.h"
#include "core/player.h"
#include "core/rng.h"
#include "core/view.h"

namespace vesko {

class MatchLog;

inline constexpr int START_HAND = 4;
inline constexpr int HUNGER_ROUND = 7;
inline constexpr int MAX_ROUNDS = 60;
inline constexpr int BODYLESS_SOULS = 3;
inline constexpr double GULAG_ODDS[3] = {0.15, 0.3, 0.45};
inline constexpr int GULAG_SOULS = 2;
inline constexpr int MIRAGE_COST = 2;
inline constexpr int TARGET_COST = 1;
inline constexpr int PULSO_HOME = 1;
inline constexpr std::string_view DEFENSES[6] = {"escudo", "espejo", "vudu", "ataud", "humo", "chivo"};
// The casino games in the order bets are offered; the first four are the table games.
inline constexpr std::array<std::string_view, 10> CASINO_GAMES = {
    "dados",       "moneda", "veintiuno",  "ruleta",  "revolver",
    "mayor_menor", "ratas",  "guillotina", "ataudes", "rasca"};
inline constexpr std::array<std::string_view, 4> TABLE_GAMES = {"dados", "moneda", "veintiuno", "ruleta"};
inline constexpr int MIN_PLAYERS = 2;
inline constexpr int MAX_PLAYERS = 6;

// What apply() did: whether the action was accepted, and the events it recorded
// (an accepted action may record none).
struct ApplyResult {
    bool accepted = false;
    std::vector<Event> events;
};

class Game {
  public:
    // The preset of local matches: skills and laws on.
    static Json FULL() { return {{"skills", true}, {"laws", true}}; }

    // Builds the match and leaves it waiting for its first decision. Players
    // outside 2..6 and bad options are reported on standard error and replaced
    // by sane values.
    Game(int n_players, int64_t seed_value, const Json& opts = Json::object());
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The actions the seat in `waiting_for` may take now, in their fixed order; [] once over.
    std::vector<Action> legal_actions() const;
    // Applies one legal action and runs the rules to the next decision. Anything
    // else changes nothing, returns no events, reports "Acción ilegal: %s" on
    // standard error and leaves an "ILEGAL " line in the match log.
    ApplyResult apply(const Action& action);
    // The same for an action in its record form (an unknown key is refused).
    ApplyResult apply(const Json& action);
    // Seat p's view. A seat outside the match gets an error line and a spectator's view.
    View view(int p) const;

    bool is_over() const { return _over; }
    // The only living seat once over; -1 before the end and when no one won.
    int winner() const { return _over ? _winner : -1; }

    // The folder "partidas" in the user data folder.
    static std::string default_logdir();
    // Whether the rescue of pact `card` can still be met this turn with `pa_left`
    // action points (may be negative) and that hand.
    static bool rescue_reachable(std::string_view card, int pa_left, const std::vector<Card>& hand);

    // Read by drivers and the rest of the rules (the tutorial also writes seat 0).
    int n = 0;
    std::vector<Player> players;
    int round = 1;
    int current = 0;
    int waiting_for = 0;
    Json pending = Json::object();
    int pa = 2;
    std::vector<Event> log;
    std::optional<Law> law;
    std::vector<Card> deck;
    std::vector<Card> discard;
    int turn_id = 0;
    bool pact_played = false;
    Rng rng;

  private:
    friend struct GameProbe;  // tests reach the private rules through it
    friend struct Skills;     // pact skills change pacts and souls through the rules below

    void _refuse(const Json& action);

    // Event recorder: appends to `log` and writes the event's line to the match log.
    void _ev(Json event);
    std::string _nm(int seat) const;
    void _ability_event(int p);
    template <class T>
    T _mod(std::string_view key, T def) const {
        return law && law->mod_key == key ? law->mod_value.get<T>() : def;
    }
    std::vector<int> _alive() const;
    // The living seats other than p, in seat order.
    std::vector<int> _enemies(int p) const;
    // Whether seat t is protected from attacker s (Vigilia, or La Directora's leash).
    bool _protected(int t, int s) const;
    // Card plumbing shared by card play, pacts and the casino. _spend: the first
    // copy of `card` leaves p's hand for the top of the discard pile (counted for
    // Lengua de Serpiente and Mercado Negro). _discard_skill: the same for a skill
    // or meta card (counted for Mercado Negro only). _skill_ev records "skill".
    void _spend(int p, std::string_view card);
    void _discard_skill(int p, std::string_view card);
    void _skill_ev(int p, std::string_view skill, std::string_view meta);
    template <class T>
    void _shuffle(std::vector<T>& list) {
        rng.shuffle(list);
    }
    int _draw(int p, int count, std::string_view type = "draw", bool capped = true);
    void _settle();

    // Turn and round clock.
    void _begin_turn();
    void _advance();
    void _next_player(bool start_turn = true);
    void _end_round();
    void _roll_law();
    void _drain(int amount);
    void _finish_game(int w);

    // Souls and senses. A source is the seat a loss comes from, or -1.
    int _lose(int p, int amount, int src = -1, bool nocap = false);
    int _damage(int p, int amount, int src, bool nocap = false);
    void _heal(int p, int amount);
    void _sangre(int p, int amount);
    void _check_bodyless(int p);
    void _lose_part(int p, int part);
    void _part_back(int p, int part);
    void _pleno(int p, int with_part, int without, bool capped = true);

    // ---- Turn actions, card play, utilities, abilities and doubts (game_play.cpp, game_cards.cpp) ----
    // A face-down Carta Falsa play waiting for its row of doubts.
    struct Duda {
        int from = -1;           // the bluffer
        Card real{};             // the card really played
        Card decl{};             // the card declared
        int target = -1;         // -1 none
        std::vector<int> queue;  // enemies still to be asked, in seat order
    };
    std::optional<Duda> _duda;
    bool _holds(int p, std::string_view card) const;
    // Action points a pact card costs under the current law.
    int _pact_cost() const;
    // The free turn's legal list of the current player, in protocol order; may stop
    // early once it holds `limit` actions (enough to tell a seat that can only pass).
    std::vector<Action> _turn_actions(std::size_t limit = SIZE_MAX) const;
    // Appends the current player's actions of card c (one distinct card of its hand), in protocol
    // order; may stop once `out` holds `limit` actions.
    void _card_turn_actions(Card c, std::vector<Action>& out, std::size_t limit = SIZE_MAX) const;
    // Whether the current player has no card it can play now (every casino game is then open).
    bool _stuck() const;
    // Whether `a` equals one of legal_actions(), built only as far as needed to tell.
    bool _is_legal(const Action& a) const;
    // Appends p's casino bets in game order; `every`: every game is open (a stuck or gagged player).
    void _casino_bets(int p, bool every, std::vector<Action>& out) const;
    // The base play actions of attack or utility card c for p (no skill, no meta); pacts have _pact_actions.
    std::vector<Action> _card_actions(int p, Card c) const;
    // Appends the skill, meta and Carta Falsa variants of base action a of card c.
    void _mundane_variants(int p, Card c, const Action& a, std::vector<Action>& out) const;
    // Appends a with skill s (when p holds it), then that with each fitting meta p holds.
    void _skill_vars(int p, const Action& a, std::string_view s, std::vector<Action>& out) const;
    void _meta_vars(int p, const Action& a, std::string_view s, std::vector<Action>& out) const;
    // Plays a legal "play" action of the current player to its end or its first decision.
    void _play(const Action& a);
    // The target after p's trembling hand (draws only when p has lost manos).
    int _tremble(int p, Card counts, int t);
    // The effect of a card that was paid for and recorded.
    void _apply_card(int p, Card c, int t, std::string_view s, std::string_view m, std::string_view part,
                     const Json& extra = Json());
    void _play_utility(int p, Card c, int t, std::string_view part);
    // A random card taken out of seat `from`'s hand; nothing (and no draw) from an empty hand.
    std::optional<Card> _pull_random(int from);
    // Bola de Cristal: looks at up to 3 cards and makes the "bola" choice pending.
    void _bola(int p);
    void _bola_choose(std::string_view v);
    void _mirage();
    // Umbra's shadow or La Directora's leash on seat t.
    void _target_ability(int t);
    // Asks the next enemy for a doubt, or lets the card take effect when none is left.
    void _duda_next();
    void _duda_choose(std::string_view v);
    // The believed (or truthfully doubted) face-down card takes effect as declared.
    void _duda_apply();

    void _eliminate(int p);
    void _fall(int p);
    bool _gulag_open();
    void _gulag_choose(std::string_view option);

    // ---- Attacks, the hit queue, reactions and the end of the card (game_attack.cpp) ----
    enum class HitKind : uint8_t { Dmg, Curse };
    // One queued hit. Hits made by defences are never queued and never skip the cap.
    struct HitJob {
        int src = -1;
        int target = -1;
        HitKind kind = HitKind::Dmg;
        int amount = 0;
        bool nocap = false;
        bool operator==(const HitJob&) const = default;
    };
    // The attack card in play, from the attack to the end of the card.
    struct AttackCtx {
        int src = -1;
        Card card{};
        bool oxo = false;   // an armed Ojo por Ojo of the attacker boosts this attack
        std::string skill;  // skill played with the card, "" none
        bool amp = false;   // its meta card was Amplificador
        int out = 0;        // souls taken by hits whose source is the attacker
        bool weak = false;  // the attacker's weakness was spent on this attack
    };
    // Attack card c of p on t (-1 for Hoz) with skill s and meta m ("" none), worked
    // off to its end or to the first reaction it must wait for.
    void _play_attack(int p, Card c, int t, std::string_view s, std::string_view m);
    // Works off the hit queue until a reaction must be asked or the card ends.
    void _run_jobs();
    // Defence cards the target of h may answer it with, in DEFENSES order.
    Json _defence_options(const HitJob& h) const;
    // Living seats, not waiting for the gulag, other than attacker and defender and
    // not protected from the attacker: who Chivo Expiatorio may pick.
    std::vector<int> _scapegoats(int attacker, int defender) const;
    // The legal answers to a pending "reaction".
    std::vector<Action> _reaction_actions() const;
    // Answers the pending reaction with "react" or "decline", then goes on with the queue.
    void _react(const Action& action);
    void _defend(const HitJob& h, std::string_view card);
    // A hit lands: its modifiers, the mirage, the damage and what the hit triggers.
    void _hit(const HitJob& h);
    // Heals and Ojo por Ojo after the last hit; clears the context and the queue.
    void _finish_card();
    std::deque<HitJob> _jobs;
    std::optional<AttackCtx> _ctx;

    // ---- Pacts, their effects and settling, alliances, betrayal and the gag (game_pacts.cpp) ----
    // A pact is named by its holder and its card: a seat holds at most one pact of a card.
    // The base actions of pact card c for p (the caller checks the PA), in protocol order.
    std::vector<Action> _pact_actions(int p, Card c) const;
    // Opens pact card c of p (already spent and paid) on target t (-1 none), with the action's extra.
    void _play_pact(int p, Card c, int t, const Json& extra);
    // The benefit of a pact with a rescue kind, opened by p on t.
    void _pact_effect(int p, std::string_view card, int t);
    void _cuervo_choose(std::string_view v);
    void _answer_alliance(std::string_view v);
    // Whether the rescue of p's pact pk is met now (round-end rules).
    bool _pact_ok(int p, const Pact& pk) const;
    // Round end: every living seat's pacts, in seat and pact order (stops once the match is over).
    void _settle_pacts();
    // Settles p's pact of `card` as kept or failed (won pacts are spent, Fianza absorbs);
    // nothing when p holds no such pact any more.
    void _resolve_pact(int p, std::string_view card, bool ok);
    // Traitor p attacks v, its partner in p's pact of `card`: both ends of the alliance go.
    void _betray(int p, int v, std::string_view card);
    // At p's turn start: every Mordaza on p gags it and is settled.
    void _check_gag(int p);
    // p's first pact of `card`, or nullptr. Do not keep the pointer across a rule that may remove pacts.
    const Pact* _pact(int p, std::string_view card) const;
    Pact* _pact(int p, std::string_view card);
    // Some player's Mordaza targets t.
    bool _gagged_by_pact(int t) const;

    // ---- Duels, the Pulso and the automatic coin duel (game_duels.cpp) ----
    // A duel from its challenge to its stake choice.
    struct Duel {
        int p = -1;        // challenger
        int t = -1;        // challenged
        std::string card;  // "pulso" or "moneda"
        std::string part;  // the challenger's mortgaged sense
        std::string game;  // "" or the casino game named by the action
    };
    std::optional<Duel> _duel;
    // The Pulso's face-down picks, challenger first: none yet, "" for an empty
    // pick, else the card. Kept out of `pending` so that no view can show them.
    std::array<std::optional<std::string>, 2> _picks;
    // What each side of a duel has at stake, as the payout reads it.
    struct DuelStakes {
        int p = -1;        // challenger
        int t = -1;        // challenged
        std::string st;    // the challenged player's stake, "" none
        std::string part;  // the challenger's sense
        std::string card;  // "pulso" or "moneda"
    };
    // Challenge of p on t with duel card c (already spent and paid); `game` is the
    // action's casino game or "".
    void _open_duel(int p, int t, Card c, std::string_view game);
    // Whether a duel with card c and casino game `game` is settled in a casino game
    // (the dice, or the coin by its card or by the law).
    bool _duel_in_casino(std::string_view card, std::string_view game) const;
    // Whether p's duel on t with card c and casino game `game` is played as a casino
    // phase (liar's dice, or a coin with a casino skill for it in either hand).
    bool _duel_needs_phase(int p, int t, std::string_view card, std::string_view game) const;
    // Asks t for its stake, or stakes its only intact sense (or nothing) at once.
    void _duel_stake();
    // Stakes sense st ("" none) and plays the duel: the automatic coin or the Pulso.
    void _choose_part(std::string_view st);
    // Asks the next side for its pick, or reveals when both have picked.
    void _pulso_next();
    // The decider lays card v face down.
    void _pulso_choose(std::string_view v);
    // The reveal: picks to the discard pile, powers compared, senses and souls settled.
    void _pulso_resolve();
    // The distinct cards with a power in p's hand, in hand order.
    std::vector<std::string> _attack_cards(int p) const;
    // The living seat with strictly the most souls, -1 when two or more share the most.
    int _leader() const;
    // The stake record handed to a casino game.
    Stake _stake_record(std::string kind) const;
    // Plays casino game `game` with random legal steps (at most 200) and returns its
    // result; a random seat wins when the game cannot be made or yields no winner.
    CasinoResult _run_casino(std::string_view game, std::vector<int> seats, Stake stake);
    // Pays a decided duel: multiplier m, `fantasma` the seats that played Fantasma del Casino.
    // Takes copies: the loser's loss may end the match, which clears every casino record.
    void _duel_end(DuelStakes d, CasinoResult res, int m = 1, std::vector<int> fantasma = {});

    // ---- Pact skills and Testigo Mudo (game_pact_skills.cpp) ----
    // A pact skill played, waiting for its row of Testigo Mudo offers.
    struct PactSkill {
        int p = -1;
        std::string card;
        std::string part;
        std::string pact;  // the pact card it was played on: the pact is found again by it
        Json extra;
        std::string meta;
        std::vector<int> queue;  // living enemies holding Testigo Mudo still to be asked
    };
    std::optional<PactSkill> _pskill;
    // The actions of pact skill c for the current player, each followed by its meta variants.
    std::vector<Action> _pact_skill_actions(Card c) const;
    // Plays a legal pact-skill action of the current player and opens its Testigo Mudo row.
    void _play_pact_skill(const Action& a);
    // Asks the next seat of the row, or lets the skill work when none is left.
    void _testigo_next();
    // Answers the pending "testigo" with Testigo Mudo ("react") or "decline".
    void _testigo_react(const Action& a);
    // The legal answers to a pending "testigo".
    std::vector<Action> _testigo_actions() const;

    // ---- Casino phases: bets, casino duels and casino pacts (game_casino.cpp, game_casino_pay.cpp) ----
    // What a casino phase is for: a bet, a duel or a solo pact played through the casino.
    struct CasMode {
        std::string mode;  // "bet", "duel" or "solo"
        int p = -1;        // bettor, challenger or pact holder
        int t = -1;        // rival of a bet (-1 the house) or challenged player
        std::string st;    // duel: the challenged player's stake, "" none
        std::string part;  // duel: the challenger's sense
        std::string card;  // duel: "pulso" or "moneda"; solo: the pact card
    };
    // A casino skill played, waiting for its row of Sabotaje offers.
    struct CasQueued {
        int seat = -1;
        std::string card;
        std::string meta;
        Json extra;
    };
    // The running casino phase; also the casino context the skills change.
    struct CasPhase : CasinoContext {
        std::unique_ptr<CasinoGame> cg;
        CasMode ctx;
        std::vector<int> used;     // seats that played a casino skill or Sabotaje in this game
        std::vector<int> prepped;  // seats already offered a skill before their first decision
        int mult_ = 1;
        std::vector<int> ghosts;    // seats that played Fantasma del Casino
        std::optional<Action> act;  // the decision chosen, waiting for its windows
        std::deque<int> queue;      // seats still to be offered a skill window
        std::optional<CasQueued> queued;
        std::deque<int> sab;  // seats still to be offered Sabotaje
        std::string after;    // "decide" or "window": where a skill offer resumes
        bool bust = false;    // the twenty-one bust check has been made
        int mult() const override { return mult_; }
        void scale_mult(int factor) override { mult_ *= factor; }
        bool fantasma(int seat) const override;
        void add_fantasma(int seat) override;
    };
    std::unique_ptr<CasPhase> _cas;
    // Current player p bets 1 soul in casino game g, against rival t or the house (-1).
    void _casino_bet(std::string_view g, int t);
    // Starts casino game `game` for `seats` (the opener first) and goes on to its first decision.
    void _cas_start(std::string_view game, std::vector<int> seats, Stake stake, CasMode mode);
    // Runs the game's automatic steps up to the next decision, the bust window or the end.
    void _cas_next();
    // The casino skills seat s may play now, in a window or before a decision.
    std::vector<std::string> _cas_opts(int s, bool window) const;
    // Makes the casino decision of `phase` ("decide" or "skill") pending for seat w.
    void _cas_pending(int w, std::string_view phase, Json options, bool window, bool bust = false);
    // The legal answers to a pending casino decision.
    std::vector<Action> _casino_actions() const;
    void _cas_choose(const Action& a);
    void _cas_side(const Action& a);
    void _cas_react(const Action& a);
    // Offers the next skill window, or applies the chosen decision when none is left.
    void _cas_window();
    // Offers the next Sabotaje, or lets the queued skill work when none is left.
    void _cas_sab_next();
    // Goes on after a skill offer: cancels when a seat fell, else resumes the flow.
    void _cas_after();
    // The current player pays 1 PA for a casino skill, unless the law makes them free.
    void _cas_pay(int s);
    // Seat's own two dice while a dice game runs, else nullptr.
    const Json* _cas_dice(int seat) const;
    // The casino phase is over: its game, its context and every seat's casino secrets go.
    void _cas_drop();
    void _cas_finish();
    void _cas_cancel();
    // Settles seat p's roulette side bets on the final pocket.
    void _cas_side_end(int p, const Json& sides, int slot);
    // Pays a bet; `house`: the bettor played alone against the house.
    void _bet_end(const CasinoResult& res, int m, bool house);
    void _solo_end(const CasMode& ctx, const CasinoResult& res, int m, const std::vector<int>& fantasma);

    bool _over = false;
    int _winner = -1;
    int _base_max = 5;
    bool _laws = true;
    bool _auto_pass = true;
    std::vector<int> _manual;
    bool _gulag = false;
    bool _gulag_done = false;  // the one comeback of the match has happened
    int _turn_cap = 4;
    std::unique_ptr<MatchLog> _log;
    std::vector<int> _dealt;                        // seat -> souls lost to other players this turn
    std::vector<std::vector<std::string>> _secret;  // seat -> casino secrets
};

}  // namespace vesko
