#include "core/casino_text.h"

namespace vesko {

std::string CasinoText::rank_label(int r) {
    switch (r) {
        case 1:
            return "A";
        case 11:
            return "J";
        case 12:
            return "Q";
        case 13:
            return "K";
        default:
            return std::to_string(r);
    }
}

}  // namespace vesko
