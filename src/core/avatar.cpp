/*
 * Holds the character tables and resolves which seat plays which character. Wishes are read from
 * seat records, granted to people first and then to the rest, and the seats left over take the
 * next free index. A character is handled throughout as its index into the tables, with -1 for
 * none, and searches wrap around the end of the list.
 */
#include <algorithm>

#include "core/avatar.h"

namespace vesko {

// The position in this list is the character's number and is shared with NAMES and ABILITIES, so
// the three must keep the same order.
const std::array<std::string_view, Avatar::CHARS> Avatar::IDS = {
    "esqueleto", "bufon",     "monja",     "minero",   "carnicera", "notario",
    "sucubo",    "diablilla", "embustero", "automata", "umbra",     "directora"};

const std::array<std::string_view, Avatar::CHARS> Avatar::NAMES = {
    "Esqueleto", "Bufón",     "Monja",     "Minero",   "Carnicera", "Notario",
    "Súcubo",    "Diablilla", "Embustero", "Autómata", "Umbra",     "La Directora"};

const std::array<std::pair<std::string_view, std::string_view>, Avatar::CHARS> Avatar::ABILITIES = {{
    {"Ya estoy muerto", "La primera vez que iba a caer, se queda con 1 alma."},          // esqueleto
    {"Ríe el último", "Cada vez que gana en el Casino, roba 1 carta más."},              // bufon
    {"Comunión", "El Cáliz de Sangre le devuelve 2 almas en vez de 1."},                 // monja
    {"Cavar hondo", "Si empieza su turno con 2 cartas o menos, roba 1 carta más."},      // minero
    {"Despiece", "Sus golpes hacen 1 de daño más a quien haya perdido algún sentido."},  // carnicera
    {"Letra pequeña",
     "La primera vez que el Diablo iba a quedarse uno de sus sentidos, lo conserva "
     "intacto."},                                                                               // notario
    {"Tentación", "Quien le quita almas con un golpe le entrega 1 carta al azar de su mano."},  // sucubo
    {"Lo he visto todo",
     "La Maldición, el veneno del Beso de Araña, la Cadena y el turno perdido del Titiritero "
     "no le afectan, y sus golpes no le dan cartas al Súcubo."},  // diablilla
    {"Espejismos",
     "Una vez por partida, por 2 PA, crea una copia de sí mismo que absorbe el próximo "
     "golpe que le haría daño."},  // embustero
    {"Sed de sangre",
     "Cuando un golpe de su Ataque le quita almas a un rival, recupera 1 alma (una vez por "
     "turno)."},  // automata
    {"Sombra infiltrada",
     "Dos veces por partida, por 1 PA, ve la mano de un rival durante esta ronda y el "
     "próximo Ataque de ese rival hace 1 de daño menos por golpe."},  // umbra
    {"Correa",
     "Dos veces por partida, por 1 PA, el rival elegido no puede atacarla hasta que a ella "
     "le vuelva a tocar turno."},  // directora
}};

namespace {

bool contains(std::span<const int> v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// The remainder of a negative number is negative in C++, so 12 is added and the remainder taken
// again: -1 becomes 11.
int mod12(int x) {
    return ((x % Avatar::CHARS) + Avatar::CHARS) % Avatar::CHARS;
}

}  // namespace

int Avatar::index_of(std::string_view id) {
    for (int i = 0; i < CHARS; ++i)
        if (IDS[i] == id) return i;
    return -1;
}

const std::pair<std::string_view, std::string_view>* Avatar::ability(std::string_view id) {
    const int i = index_of(id);
    // Points into the static table, so the caller neither owns nor frees it.
    return i < 0 ? nullptr : &ABILITIES[i];
}

bool Avatar::valid(const Json& value) {
    if (!value.is_number_integer()) return false;
    // Read as 64 bits so that a large number is not cut down into the valid range.
    const auto v = value.get<int64_t>();
    return v >= 0 && v < CHARS;
}

int Avatar::reduce(const Json& value) {
    if (valid(value)) return value.get<int>();
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        // 17 becomes 1 and 23 becomes 3, while 0 to 11 were already returned unchanged above.
        if (v >= 12 && v <= 23) return int(v % 4);
    }
    return -1;
}

int Avatar::from_legacy(int value) {
    // Unlike reduce(), this also folds 4 to 11: 5 becomes 1 here but stays 5 there. The two are
    // not interchangeable.
    return value >= 0 && value <= 23 ? value % 4 : -1;
}

std::string_view Avatar::name_of(int index) {
    return index >= 0 && index < CHARS ? NAMES[index] : "";
}

// With 10 wanted and 10 and 11 used, the search wraps to 0.
int Avatar::pick(int want, std::span<const int> used) {
    for (int k = 0; k < CHARS; ++k) {
        const int i = mod12(want + k);
        if (!contains(used, i)) return i;
    }
    return want;
}

int Avatar::step(int cur, int dir, std::span<const int> others, std::span<const int> locked) {
    // The first round avoids the characters in `others`. Only if that leaves nothing does the
    // second round allow them, avoiding just the locked ones. Both start one step away from `cur`,
    // which is returned when neither finds a place.
    for (auto avoid : {others, locked}) {
        for (int k = 1; k < CHARS; ++k) {
            const int i = mod12(cur + dir * k);
            if (!contains(avoid, i)) return i;
        }
    }
    return cur;
}

std::vector<int> Avatar::assign(const std::vector<int>& wants, const std::vector<bool>& humans) {
    const std::size_t n = wants.size();
    std::vector<int> out(n, -1);
    auto is_valid = [](int w) { return w >= 0 && w < CHARS; };
    // Seats beyond the end of `humans` count as not human.
    auto human = [&](std::size_t i) { return i < humans.size() && humans[i]; };
    // People's wishes are granted in a full pass before the others', so a bot in an earlier seat
    // cannot take a person's character; within a group the earlier seat wins. Wishes 3 and 3 with
    // only the second seat human give 4 and 3.
    for (bool pass_humans : {true, false}) {
        for (std::size_t i = 0; i < n; ++i) {
            if (human(i) != pass_humans || !is_valid(wants[i]) || contains(out, wants[i])) continue;
            out[i] = wants[i];
        }
    }
    // Runs after both wish passes, so a substitute cannot take a character that another seat
    // validly asked for. A seat without a valid wish starts looking from its own number.
    for (std::size_t i = 0; i < n; ++i) {
        if (out[i] != -1) continue;
        const int want = is_valid(wants[i]) ? wants[i] : int(i % CHARS);
        // `out` already holds the substitutes given so far, which keeps them distinct; its -1
        // entries match no index. Beyond twelve seats, pick() finds nothing free and characters
        // repeat.
        out[i] = pick(want, out);
    }
    return out;
}

std::vector<int> Avatar::of_seats(const Json& seats) {
    std::vector<int> wants;
    std::vector<bool> humans;
    if (seats.is_array()) {
        for (const Json& s : seats) {
            // An entry that is not a record still gets a wish of -1, so the result keeps one index
            // per seat in seat order.
            const Json av = s.is_object() ? s.value("av", Json(-1)) : Json(-1);
            const double w = av.is_number() ? av.get<double>() : -1.0;
            wants.push_back(w >= 0 && w < CHARS ? int(w) : -1);  // also keeps huge numbers out of int
            humans.push_back(is_human(s));
        }
    }
    return assign(wants, humans);
}

bool Avatar::is_human(const Json& seat) {
    if (!seat.is_object()) return false;
    const auto it = seat.find("human");
    if (it == seat.end()) return false;
    // Anything other than a boolean or a number, such as text, counts as not human.
    return it->is_boolean() ? it->get<bool>() : (it->is_number() && it->get<double>() != 0);
}

}  // namespace vesko
