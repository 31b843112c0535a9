// Narrowing a list of legal actions to one by questions: first the kind of
// action (its group), then each action field that still differs, in the
// order of MatchLabels::FIELDS. It only builds the questions and keeps the
// actions an answer stands for; who asks them, and how, is the caller's.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "core/action.h"
#include "core/json.h"
#include "ui/match/match_labels.h"

namespace vesko {

// One dialog of a narrowing.
struct NarrowQuestion {
    std::string field;  // "" for the choice among groups
    QString title;
    QString explanation;
    std::vector<DialogOption> options;
};

class Narrowing {
  public:
    // `title` heads the choice among groups, with the pending decision's
    // explanation under it (pending {} for a turn action). `dice` are the
    // viewer's two dice when known, else null.
    Narrowing(std::vector<Action> actions, QString title, Json pending, SeatName seat_name,
              Json dice = Json());

    // The next question, or nothing once the remaining actions differ in no asked field.
    std::optional<NarrowQuestion> question();
    // Keeps the actions the answer to the last question stands for. False,
    // keeping everything, for a value that is none of its options.
    bool answer(const Json& value);
    // The first remaining action; nothing for an empty list.
    std::optional<Action> result() const;
    // The actions still in play.
    const std::vector<Action>& remaining() const { return _actions; }

  private:
    std::vector<Action> _actions;
    QString _title;
    Json _pending;
    SeatName _seat_name;
    Json _dice;
    int _step = -1;                            // -1: the groups; k: FIELDS[k]
    std::vector<std::optional<Json>> _values;  // of the field asked last
};

}  // namespace vesko
