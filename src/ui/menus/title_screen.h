// The title screen ("title"): the program's first screen and the hub of the
// menus. Two views, one shown at a time: the home view (the main menu and the
// favourite character) and the set-up panel of a local match (player count,
// a kind per seat, a character per seat). Character choices live in the
// preferences and are saved on every change; the count and the seat kinds
// live only as long as the screen. Every change stores the set-up's seat
// records in the cross-screen record; "Repartir cartas" and "Aprender a
// jugar" fill it and switch to "match".
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "core/json.h"
#include "ui/kit/fx.h"
#include "ui/shell/screen.h"

class QGraphicsWidget;

namespace vesko {

class CharCard;
class Label;
class ModalRoot;
class OptionList;
class ScreenHost;

class TitleScreen : public Screen {
    Q_OBJECT
  public:
    static constexpr int SEATS = 6;
    // Seat kinds offered for every seat, and the bot style each stands for
    // (empty: a person plays the seat).
    static const std::array<QString, 5> KINDS;
    static const std::array<QString, 5> STYLES;
    static constexpr int HUMAN = 0;
    static constexpr int BOT_EQUILIBRADO = 4;

    // Builds the whole screen and shows the home view.
    TitleScreen();

    // ---- what the screen shows, read by tests
    // The player count of the set-up (2 to 6).
    int count() const { return _count; }
    // Index into KINDS of seat i.
    int kind(int i) const { return _kinds[i]; }
    // The home view and the set-up panel.
    QGraphicsWidget* home() const { return _home; }
    QGraphicsWidget* setup() const { return _setup; }
    // The favourite's card and seat i's card as last rebuilt.
    CharCard* favorite_card() const { return _fav_card; }
    CharCard* seat_card(int i) const { return _cells[i].card; }
    // The character each seat of the set-up shows: one distinct one per seat.
    std::vector<int> assignment() const;
    // The seat records of the set-up, each `av` the seat's own choice.
    Json _setup_seats() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Cell {
        QGraphicsWidget* box = nullptr;
        OptionList* kind = nullptr;
        CharCard* card = nullptr;
    };

    void _who();
    void _build_frame();
    void _build_home();
    void _build_setup();
    void _show(QGraphicsWidget* view);
    void _sync();
    void _set_count(int n);
    void _set_kind(int seat, int k);
    void _step_seat(int seat, int dir);
    void _step_favorite(int dir);
    void _start();
    void _learn();
    void _settings();
    bool _switch(const QString& name);

    int _count = 4;
    std::array<int, SEATS> _kinds = {HUMAN,           BOT_EQUILIBRADO, BOT_EQUILIBRADO,
                                     BOT_EQUILIBRADO, BOT_EQUILIBRADO, BOT_EQUILIBRADO};
    QGraphicsWidget* _home = nullptr;
    QGraphicsWidget* _setup = nullptr;
    QGraphicsWidget* _fav_slot = nullptr;
    CharCard* _fav_card = nullptr;
    std::array<Cell, SEATS> _cells;
    OptionList* _count_list = nullptr;
    Label* _badge = nullptr;
    Label* _plays_as = nullptr;
    OverlaySet _overlays;
};

}  // namespace vesko
