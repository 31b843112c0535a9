// The five senses and their states, in the canonical order every scan uses.
#pragma once

#include <array>
#include <string_view>

namespace vesko {

enum class PartState : unsigned char { Intacta, Hipotecada, Perdida };

inline constexpr int N_PARTS = 5;
inline constexpr std::array<std::string_view, N_PARTS> PARTS = {"ojos", "oidos", "lengua", "manos", "olfato"};
inline constexpr std::array<std::string_view, N_PARTS> PART_NAME = {"los Ojos", "los Oídos", "la Lengua",
                                                                    "las Manos", "el Olfato"};
enum Part : int { OJOS = 0, OIDOS = 1, LENGUA = 2, MANOS = 3, OLFATO = 4 };

// Index of a sense id in PARTS, or -1 for anything else.
constexpr int part_index(std::string_view id) {
    for (int i = 0; i < N_PARTS; ++i)
        if (PARTS[i] == id) return i;
    return -1;
}

// The sense with its article ("los Ojos") for sentences; an unknown id as it is.
constexpr std::string_view part_name(std::string_view id) {
    const int k = part_index(id);
    return k >= 0 ? PART_NAME[k] : id;
}

constexpr std::string_view part_state_name(PartState s) {
    switch (s) {
        case PartState::Intacta:
            return "intacta";
        case PartState::Hipotecada:
            return "hipotecada";
        case PartState::Perdida:
            return "perdida";
    }
    return "intacta";
}

}  // namespace vesko
