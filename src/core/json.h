// JSON as the house writes it: records by nature (events, pending decisions,
// wire messages) are nlohmann::json objects, whose keys are kept sorted.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace vesko {

using Json = nlohmann::json;

namespace detail {
inline void put(Json::object_t&) {}
template <class V, class... Rest>
void put(Json::object_t& o, const char* key, V&& value, Rest&&... rest) {
    o.emplace(key, std::forward<V>(value));
    put(o, std::forward<Rest>(rest)...);
}
}  // namespace detail

// A record from key, value pairs: record("t", "turn", "player", 2). Cheaper than
// an initializer list, which builds nested arrays before it sees an object.
template <class... KV>
Json record(KV&&... kv) {
    static_assert(sizeof...(KV) % 2 == 0, "record() takes key, value pairs");
    Json j(Json::value_t::object);
    detail::put(j.get_ref<Json::object_t&>(), std::forward<KV>(kv)...);
    return j;
}

// `j` with every whole-valued real below `limit` in magnitude turned into an
// integer, inside lists and records too; record keys stay text. Any depth.
Json normalized(Json j, double limit = 9.0e15);

// A whole number under `key` of a record; `def` when absent or not a whole number.
int int_of(const Json& j, const char* key, int def);
// A text under `key` of a record; `def` when absent or not a text.
std::string text_of(const Json& j, const char* key, std::string def = {});

// Compact JSON, keys sorted, raw UTF-8 (bad UTF-8 is replaced, never thrown on).
inline std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vesko
