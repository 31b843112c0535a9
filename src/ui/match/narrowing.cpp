/*
 * Narrows a list of actions to one by turns: question() works out the next dialog, and answer()
 * drops the actions that do not fit the reply. They share a cursor, which is -1 for the choice
 * among groups and then an index into the field table, and the list of values offered last. A
 * field reply is a position in that list, so each answer() needs a fresh question() before it.
 * Once question() returns nothing, result() gives the action.
 */
#include "ui/match/narrowing.h"

#include <algorithm>

namespace vesko {

Narrowing::Narrowing(std::vector<Action> actions, QString title, Json pending, SeatName seat_name, Json dice)
    : _actions(std::move(actions)),
      _title(std::move(title)),
      _pending(pending.is_object() ? std::move(pending) : Json::object()),
      _seat_name(std::move(seat_name)),
      _dice(std::move(dice)) {}

// Asking again without an answer gives the same question, because the cursor stops on the group or
// field being asked.
std::optional<NarrowQuestion> Narrowing::question() {
    if (_actions.size() < 2) return std::nullopt;
    if (_step < 0) {
        std::vector<std::string> keys;
        std::vector<const Action*> firsts;
        for (const Action& a : _actions) {
            const std::string k = MatchLabels::group_key(a);
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
                keys.push_back(k);
                firsts.push_back(&a);
            }
        }
        // With a single group there is nothing to choose, so the cursor moves on to the fields
        // within the same call.
        if (keys.size() > 1) {
            NarrowQuestion q{"", _title, MatchLabels::pending_explanation(_pending), {}};
            for (std::size_t i = 0; i < keys.size(); ++i)
                q.options.push_back({MatchLabels::group_label(*firsts[i], _pending), Json(keys[i]),
                                     MatchLabels::group_tip(*firsts[i], _pending)});
            return q;
        }
        _step = 0;
    }
    for (; _step < int(MatchLabels::FIELDS.size()); ++_step) {
        const std::string_view f = MatchLabels::FIELDS[std::size_t(_step)];
        _values.clear();
        for (const Action& a : _actions) {
            auto v = MatchLabels::field(a, f);
            if (std::find(_values.begin(), _values.end(), v) == _values.end())
                _values.push_back(std::move(v));
        }
        // Actions that agree on a field need no question about it. For values A, A and absent, two
        // options remain, answered by 0 and 1.
        if (_values.size() < 2) continue;
        const std::string card = _actions.front().card.value_or("");
        const auto* title = MatchLabels::FIELD_TITLE.find(f);
        NarrowQuestion q{std::string(f),
                         title ? QString::fromUtf8(title->data(), qsizetype(title->size())) : QString(),
                         QString(),
                         {}};
        // Each option answers its value's position, so that absent is a value
        // of its own and never reads as a cancel.
        for (std::size_t i = 0; i < _values.size(); ++i)
            q.options.push_back({MatchLabels::value_label(f, _values[i], card, _seat_name, _dice),
                                 Json(int(i)), MatchLabels::value_tip(f, _values[i])});
        return q;
    }
    return std::nullopt;
}

bool Narrowing::answer(const Json& value) {
    if (_actions.size() < 2) return false;
    if (_step < 0) {
        if (!value.is_string()) return false;
        const std::string key = value.get<std::string>();
        std::vector<Action> kept;
        for (const Action& a : _actions)
            if (MatchLabels::group_key(a) == key) kept.push_back(a);
        // An unknown group leaves both the list and the cursor as they were, so the same question
        // still stands.
        if (kept.empty()) return false;
        _actions = std::move(kept);
        _step = 0;
        return true;
    }
    if (_step >= int(MatchLabels::FIELDS.size()) || !value.is_number_integer()) return false;
    const int i = value.get<int>();
    if (i < 0 || i >= int(_values.size())) return false;
    const std::string_view f = MatchLabels::FIELDS[std::size_t(_step)];
    std::vector<Action> kept;
    for (const Action& a : _actions)
        if (MatchLabels::field(a, f) == _values[std::size_t(i)]) kept.push_back(a);
    // The value offered came from an action in this list, so at least that one is kept.
    _actions = std::move(kept);
    ++_step;
    return true;
}

// Several actions may remain when they differ in no asked field; the first then stands for them
// all.
std::optional<Action> Narrowing::result() const {
    if (_actions.empty()) return std::nullopt;
    return _actions.front();
}

}  // namespace vesko
