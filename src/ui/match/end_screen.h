// The end screen ("end"): what the last match came to. It reads the match
// result and the elimination sentence from the cross-screen record and shows
// the verdict, the sentence, the rounds played and a table of figures per
// seat; after a local match it offers a rematch with the same seats or the
// way back to the title. Its elements come in one after another.
#pragma once

#include <QString>
#include <QVector3D>
#include <vector>

#include "core/json.h"
#include "ui/shell/screen.h"

class QAbstractAnimation;
class QGraphicsWidget;
class QParallelAnimationGroup;

namespace vesko {

class GridBox;
class Panel;
class TextBox;

class EndScreen : public Screen {
    Q_OBJECT
  public:
    // Layout of the 1920 x 1080 design space.
    static constexpr double PANEL_W = 1100;
    static constexpr double WRAP = 1060;
    static constexpr double FACE = 64;
    static constexpr int COLUMNS = 5;
    // Entrance, in seconds: element k (the verdict not counted) fades in over
    // FADE from FADE_AT + FADE_STEP k; a table cell waits ROW_STEP more per row
    // above it. The verdict flares from FLARE_AT over FLARE, then settles.
    static constexpr double FADE_AT = 0.45, FADE_STEP = 0.08, ROW_STEP = 0.09, FADE = 0.25;
    static constexpr double FLARE_AT = 0.2, FLARE = 0.18, SETTLE = 0.7;
    static const QVector3D FLARE_WON;
    static const QVector3D FLARE_NOBODY;

    // Builds the screen from the cross-screen record; the entrance starts at
    // the end of this frame, once the host has put the screen in the scene.
    EndScreen();
    ~EndScreen() override;

    // Display name of seat i here: online, the result's name, else the seat
    // record's name, when not empty; otherwise the seat's character name.
    static QString display_name(int i);

    // ---- read by tests
    // The verdict line.
    TextBox* verdict() const { return _verdict; }
    // The statistics table: a header row, then one row per entry of `stats`.
    GridBox* table() const { return _table; }
    // The elements that fade in, in order (death sentence, rounds, table, buttons).
    const std::vector<QGraphicsWidget*>& elements() const { return _elements; }
    // The whole entrance but the panel's pop (the feel service's).
    QAbstractAnimation* entrance() const;

  private:
    void _build_table(const Json& stats, int winner);
    QGraphicsWidget* _build_buttons();
    void _build_entrance(const QVector3D& flare);
    void _go(const QString& screen);

    Panel* _panel = nullptr;
    TextBox* _verdict = nullptr;
    GridBox* _table = nullptr;
    std::vector<QGraphicsWidget*> _elements;
    QParallelAnimationGroup* _entrance = nullptr;
};

}  // namespace vesko
