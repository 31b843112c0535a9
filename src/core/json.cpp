/*
 * Rewrites whole reals as integers across a JSON tree, and reads single record fields with a
 * fallback when the kind is wrong.
 */
#include "core/json.h"

#include <cmath>
#include <vector>

namespace vesko {

Json normalized(Json j, double limit) {
    // A work list, not recursion: outside input may nest as deep as its size allows.
    std::vector<Json*> todo{&j};
    while (!todo.empty()) {
        Json* v = todo.back();
        todo.pop_back();
        if (v->is_number_float()) {
            const double d = v->get<double>();
            // With the default limit 2.0 becomes 2, while 2.5, NaN and 1e16 stay real; that limit
            // also keeps the cast within int64_t.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < limit) *v = int64_t(d);
        } else if (v->is_structured()) {
            // These pointers stay valid because only numbers are overwritten; no container is
            // resized.
            for (Json& e : *v) todo.push_back(&e);
        }
    }
    return j;
}

int int_of(const Json& j, const char* key, int def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : def;
}

std::string text_of(const Json& j, const char* key, std::string def) {
    if (!j.is_object()) return def;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

}  // namespace vesko
