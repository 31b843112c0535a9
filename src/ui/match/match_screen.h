// The match screen ("match"): the driver and the view of a match. Locally it
// owns the rules engine, asks the bots and the people at this device for every
// decision, hands the device from one person to the next, offers the guided
// match once and ends with the match result. The table is rebuilt from the
// viewer's view after every change. It reads the match only through
// MatchGame, so an online adapter can take the engine's place.
#pragma once

#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/action.h"
#include "core/json.h"
#include "core/rng.h"
#include "core/view.h"
#include "ui/kit/fx.h"
#include "ui/match/death.h"
#include "ui/match/event_log.h"
#include "ui/match/match_game.h"
#include "ui/match/match_labels.h"
#include "ui/match/task.h"
#include "ui/shell/routine.h"
#include "ui/shell/screen.h"

class QTimer;
class QVariantAnimation;

namespace vesko {

class ArtRect;
class ModalRoot;
class PlayerPanel;
class TextBox;

class MatchScreen : public Screen {
    Q_OBJECT
  public:
    // Layout of the 1920 x 1080 design space.
    static constexpr double ROW_Y = 392;
    static constexpr double PANEL_W = 354, PANEL_H = 246, PANEL_GAP = 15;
    static constexpr double OWN_X = 18, OWN_Y = 800, OWN_W = 432, OWN_H = 246;
    static constexpr double CARD_W = 192, CARD_H = 288;
    static constexpr double HAND_X = 470, HAND_W = 1060, HAND_Y = 780;
    static constexpr double INFO_W = 920, INFO_BOTTOM = ROW_Y - 38;
    static constexpr double COL_X = 1556;
    static constexpr QPointF deck_pos{1256, 154};
    // The tutorial's match seed and seat 0's starting hand.
    static constexpr int64_t TUTORIAL_SEED = 21;
    static const std::vector<std::string> TUTORIAL_HAND;

    // Test seams: the seed of the next local match instead of an unseeded one,
    // and match options merged over the screen's own.
    static inline std::optional<int64_t> test_seed;
    static inline Json test_opts = Json::object();

    // Opens the match the cross-screen record describes and starts its routine.
    MatchScreen();
    ~MatchScreen() override;

    // ---- read by the companions of the screen
    MatchGame* game = nullptr;
    bool online = false;
    Json seats = Json::array();
    int viewer = -1;
    bool busy = false;
    bool animating = false;
    bool hand_visible = false;
    std::map<QString, QPointer<QGraphicsObject>> ui_nodes;
    std::map<int, QPointer<PlayerPanel>> panels;
    std::set<QString> revealed;
    QString law_text;
    QGraphicsObject* fx_layer = nullptr;
    QGraphicsObject* law_panel = nullptr;
    QGraphicsObject* casino_layer = nullptr;
    QGraphicsObject* dyn = nullptr;          // rebuilt on every redraw
    QGraphicsObject* info_layer = nullptr;   // the card detail
    QGraphicsObject* modal_layer = nullptr;  // dialogs and the hand-over
    // Shared by every bot of a local match; also draws each random replacement.
    Rng bot_rng{0};

    // Answer channels: a turn action by click (empty type when released), a
    // dialog or hand-over answer (null when released or cancelled), a seat
    // picked while targeting (-1 when cancelled or released).
    Channel<Action> _picked;
    Channel<Json> _choice;
    Channel<int> _target;

    // Number of human seats.
    int _humans() const;
    // Rebuilds the table from the current view.
    void _refresh();
    // Centre of seat i's panel of the last redraw; (960, 500) when none.
    QPointF seat_center(int i) const;
    // Seat i's panel of the current redraw, or nullptr.
    PlayerPanel* panel_of(int i) const;
    // Screen rectangle of a named element; empty when there is none.
    QRectF ui_rect(const QString& name) const;
    // The centre of the hand area.
    QPointF hand_origin() const { return {1000, 924}; }
    // Shows the centre banner for dur seconds, then fades it.
    void show_banner(const QString& text, double dur = 1.4);
    // Shows a frame of the dealer image for dur seconds.
    void tallador(int frame, double dur);
    // Display name of seat i, fixed when the match opened.
    QString _jn(int i) const;
    // The display name with " (bot)" for a bot seat and " (desc.)" for a disconnected one.
    QString _seat_name(int i) const;
    // A dialog's answer on `_choice`, addressed to that dialog: every other
    // dialog waiting on the channel lets it pass.
    static Json addressed(uint64_t dialog, Json answer);
    // The topmost decision dialog still asking (0 when none).
    uint64_t open_dialog() const;
    // Waits t seconds (scaled by the shell clock).
    Task<> _wait(double t);
    // The action of the person at seat p (an empty type when released).
    Task<Action> _human_action(int p);
    // The garbled form of a text: the same text always garbles alike.
    static QString garble(const QString& text);
    // Hand keys "%d:%s" by position and id.
    static QString hand_key(int pos, const QString& id) { return QStringLiteral("%1:%2").arg(pos).arg(id); }

    // Whether seat p is a person's (from the seat records of the opening).
    bool _is_human(int seat) const;
    // Stores the match result from the whole event log and switches to "end".
    void _finish();
    // Opens the exit dialog, unless it is open already.
    void _on_exit();
    // Leaves for the title, at most once and never after another switch was asked for.
    void _leave_match();

    // ---- event playback and the log (match_events.cpp)
    // The events after the one being played in the current batch; empty between batches.
    std::vector<Event> _ahead;
    // Plays a batch of events in order; returns when all are played.
    Task<> _animate(std::vector<Event> events);
    // Notes one event without playing it; whether the log changed.
    bool _note(const Json& e);
    // Redraws the event log of the head-up display.
    void _render_log();
    // A text with the engine's seat names turned into display names.
    QString _replace_names(const QString& text) const;
    // The entries of the event log.
    const EventLog& event_log() const { return _log; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    // ---- opening and driving (match_screen.cpp)
    void _open_local();
    void _build_layers();
    Routine _run();
    Action _bot_action(int p);
    Task<> _enter_human(int p);
    Task<> _offer_tutorial();
    void _close_exit();
    bool _switch(const QString& name);
    void _on_frame();
    void _set_viewer(int seat);

    // ---- the table (match_table.cpp)
    void _build_background();
    void _build_hud();
    void _clear_dyn();
    void _layout_seats(const View& v);
    void _build_panels(const View& v);
    void _build_column(const View& v, bool mine);
    void _build_hand(const View& v, bool mine);
    void _update_turn_label(const View& v);
    void _update_hint(const View& v, bool mine);
    void _apply_senses(const View& v);
    void _flash_hint(const QString& text);
    QString _context_reason(const QString& card, const View& v, bool mine) const;
    int _pact_cost(const View& v) const;
    void _show_info(const QString& card, bool blurred);
    void _close_info();
    bool _is_mine() const;
    bool _my_turn() const;
    bool _blind() const;

    // ---- event playback (match_events.cpp)
    void _build_log_area();
    void _show_death(int p, int me, const QString& sentence);
    int _me() const;
    bool _sees(const Json& e) const;

    // ---- decisions (match_choice.cpp, match_flows.cpp)
    Task<Json> _ask(QString title, std::vector<DialogOption> options, bool cancel, QString explanation);
    Task<std::optional<Action>> _pick_action(std::vector<Action> actions, QString title, bool cancel,
                                             Json pending = Json::object());
    Task<int> _choose_target(std::vector<int> valid, QString prompt);
    Task<std::optional<Action>> _pick_from_list(std::vector<Action> actions, QString title);
    QString _label(const Action& a) const;
    void _on_card(const QString& card, const QString& key);
    void _on_pass();
    void _on_casino();
    void _on_ability();
    void _on_mirage();
    void _on_panel(int seat);
    Routine _card_flow(QString card, QString key);
    Routine _casino_flow();
    Routine _ability_flow();
    Routine _pass_flow();
    Task<bool> _ask_yes(QString title, QString explanation, QString yes);
    bool _turn_click_ok() const;
    void _send_pick(const Action& a);
    void _end_targeting();
    // Escape for the topmost dialog or the targeting; whether it was taken.
    bool _escape();

    // Match state.
    std::unique_ptr<LocalGame> _local;
    int64_t _seed = 0;
    bool _quit = false;
    bool _finishing = false;
    bool _tutorial_mode = false;
    bool _left = false;
    bool _awaiting_turn = false;
    bool _something_to_do = false;
    bool _targeting = false;
    std::vector<int> _chars;
    std::vector<QString> _names;
    std::optional<View> _last_view;

    // Layers and fixed items.
    QGraphicsObject* _bg_layer = nullptr;
    QGraphicsObject* _hud = nullptr;
    QGraphicsObject* _exit_layer = nullptr;
    OverlaySet _overlays;
    ArtRect* _bg = nullptr;
    ArtRect* _dealer = nullptr;
    ArtRect* _deck_art = nullptr;
    ArtRect* _cursor = nullptr;
    QTimer* _bg_timer = nullptr;
    int _bg_frame = 0;
    uint64_t _tallador_gen = 0;
    QGraphicsItem* _cursor_layer = nullptr;
    TextBox* _round_label = nullptr;
    TextBox* _turn_label = nullptr;
    TextBox* _law_label = nullptr;
    TextBox* _deck_label = nullptr;
    TextBox* _discard_label = nullptr;
    TextBox* _details_label = nullptr;
    QGraphicsObject* _details_panel = nullptr;
    QGraphicsObject* _log_panel = nullptr;
    QGraphicsObject* _sulfur_area = nullptr;
    TextBox* _banner_box = nullptr;
    TextBox* _hint_box = nullptr;
    TextBox* _hint_text = nullptr;
    QString _hint_override;
    QPointer<QVariantAnimation> _hint_flash;  // a flashed hint's tint, until the next redraw
    QPointer<QGraphicsObject> _info;
    QPointer<ModalRoot> _exit_dialog;
    // The decision dialogs asking now, the newest last.
    struct OpenDialog {
        uint64_t id;
        QPointer<ModalRoot> root;
        bool cancel;
    };
    std::vector<OpenDialog> _dialogs;
    uint64_t _dialog_seq = 0;
    std::map<int, QRectF> _layout_cache;
    uint64_t _banner_gen = 0;

    // Event log and elimination notice.
    EventLog _log;
    Death _death;
    QGraphicsItem* _log_area = nullptr;
    std::vector<TextBox*> _log_rows;  // top to bottom
    QGraphicsObject* _notice_layer = nullptr;
    QPointer<QGraphicsWidget> _notice;
};

}  // namespace vesko
