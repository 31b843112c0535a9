// The fixed texts of CasinoText: names, prizes, rules, guides and laws.
#include "core/casino_text.h"

namespace vesko {

using TextMap = std::map<std::string_view, std::string_view>;

// Has an entry for each of the ten ids in GAMES. The map is sorted by key, so a walk over it
// starts at "ataudes" and not at "moneda"; code that needs the order of the game tables has to go
// through GAMES and look each id up here.
const TextMap& CasinoText::NAME() {
    // Built on the first call and then kept, so the returned reference stays valid and later calls
    // build nothing; the language makes this first call thread-safe. Keys and values are views of
    // string literals, which last as long as the program. A view of a temporary std::string put
    // here would dangle.
    static const TextMap table = {
        {"moneda", "Moneda del Diablo"}, {"dados", "Dados Mentirosos"},     {"veintiuno", "Veintiuno"},
        {"ruleta", "Ruleta Morgalia"},   {"revolver", "Revólver de hueso"}, {"mayor_menor", "Mayor o menor"},
        {"ratas", "Carrera de ratas"},   {"guillotina", "La guillotina"},   {"ataudes", "Los tres ataúdes"},
        {"rasca", "Rasca y gana"},
    };
    // The caller gets a const map, on which operator[] does not compile. For an id that is not in
    // the table, find() gives end() and at() throws std::out_of_range.
    return table;
}

// Six of the ten games have an entry. A lookup of moneda, dados, veintiuno or ruleta finds
// nothing, so callers must be ready for a miss here, unlike in NAME, RULE and STEPS.
const TextMap& CasinoText::PRIZE() {
    // The top prizes follow from the rules. With 6 chambers and 1 bullet there are at most 5 empty
    // shots, and a player who stops after k shots gets k - 1 cards from k = 2 on, so 1 to 4; the 6
    // ropes of guillotina work alike. In mayor_menor the prize doubles: 1, 2, 4. RULE and STEPS
    // repeat these figures in words, so a changed prize has to be changed in all three tables.
    static const TextMap table = {
        {"revolver", "De 1 a 4 cartas, según cuántas veces aprietes"},
        {"mayor_menor", "1, 2 o 4 cartas, según tus aciertos"},
        {"ratas", "Robas 4 cartas (2º puesto: recuperas el alma)"},
        {"guillotina", "De 1 a 4 cartas, según cuántas cuerdas cortes"},
        {"ataudes", "Robas 3 cartas"},
        {"rasca", "Robas 2 cartas (3 calaveras: 4)"},
    };
    return table;
}

const TextMap& CasinoText::RULE() {
    // Long sentences are split into adjacent literals, which the compiler joins with nothing in
    // between. Each piece that ends between two words therefore keeps its trailing space: "Si "
    // and "no, " become "Si no, ".
    static const TextMap table = {
        {"moneda", "Se canta cara o cruz y se lanza la moneda. Gana quien tiene el lado que sale."},
        {"dados",
         "Cada jugador esconde 2 dados. Se puja cuántos dados de una cara hay entre todos; quien no se cree "
         "una puja, duda."},
        {"veintiuno",
         "Pide cartas para acercarte a 21 sin pasarte. Si empatas con el Tallador, recuperas lo apostado sin "
         "premio."},
        {"ruleta",
         "Ruleta europea del 0 al 36. Apuesta a color, par o impar, mitad, docena o un número: cobras si la "
         "bola cae ahí. El 0 es del Diablo y siempre pierde."},
        {"revolver",
         "Una bala en 6 recámaras. Cada vez que aprietas el gatillo sube el premio, y desde 2 disparos en "
         "vacío puedes plantarte y cobrar. Si sale la bala, pierdes el alma apostada."},
        {"mayor_menor",
         "Cartas del as al 7: di si la siguiente es mayor o menor. Cada acierto dobla el premio (1, 2 y 4 "
         "cartas) y puedes plantarte. Si fallas o sale una carta igual, pierdes el alma apostada."},
        {"ratas",
         "Apuesta por 1 de 4 ratas. Si llega primera robas 4 cartas; segunda, recuperas el alma sin premio; "
         "tercera o cuarta, la pierdes."},
        {"guillotina",
         "6 cuerdas y solo una suelta la cuchilla. Córtalas una a una; desde 2 cuerdas puedes plantarte y "
         "cobrar. Si cae la cuchilla, pierdes el alma apostada."},
        {"ataudes",
         "Un alma se esconde en 1 de 3 ataúdes. Abre uno: si está dentro, robas 3 cartas; si está vacío, "
         "pierdes el alma apostada."},
        {"rasca",
         "Elige una fila del pergamino y ráscala. Tres sellos iguales: robas 2 cartas (tres calaveras: 4). "
         "Si "
         "no, pierdes el alma apostada."},
    };
    // A repeated key would still compile: the map keeps the first entry and silently drops the
    // later one.
    return table;
}

// In each guide the fourth step shows frame 1 of alma_llama and tells what is lost or how the game
// is settled. In the six games that PRIZE covers, the third step shows the mazo icon and tells
// what is won.
const std::map<std::string_view, std::array<CasinoStep, 4>>& CasinoText::STEPS() {
    // The braces after a game id open, in turn, the std::array, the plain array inside it, the
    // first CasinoStep and its ArtFrame. A fifth step does not compile, but a missing one does: it
    // is filled in as a step with an empty icon id, frame 0 and empty text.
    static const std::map<std::string_view, std::array<CasinoStep, 4>> table = {
        {"moneda",
         {{{{"moneda_diablo", 0}, "La moneda tiene dos lados: la cara es el Diablo y la cruz, la calavera."},
           {{"moneda_diablo", 3}, "Quien canta elige un lado; su rival se queda con el otro."},
           {{"moneda_diablo", 1}, "La moneda gira en el aire y cae."},
           {{"alma_llama", 1}, "Gana el lado que sale; el otro paga."}}}},
        {"dados",
         {{{{"cubilete_craneo", 0}, "Cada uno tira 2 dados bajo su cubilete y solo ve los suyos."},
           {{"dados_hueso", 4},
            "Se puja por turnos contando los dados de todos. Por ejemplo: «hay al menos 3 cincos»."},
           {{"dados_hueso", 0}, "Cada puja sube la anterior: más dados, o los mismos con una cara más alta."},
           {{"alma_llama", 1},
            "Quien duda destapa todos los dados: si hay menos de lo pujado, pierde quien pujó; si no, pierde "
            "quien dudó."}}}},
        {"veintiuno",
         {{{{"veintiuno_cartas", 9}, "Dos cartas para cada uno; el Tallador enseña una y esconde la otra."},
           {{"veintiuno_cartas", 0}, "Pedir suma una carta. El as vale 11 o 1; J, Q y K valen 10."},
           {{"veintiuno_cartas", 13}, "Si pasas de 21, pierdes en el acto."},
           {{"alma_llama", 1},
            "Cuando te plantas, el Tallador pide hasta 17. Gana quien queda más cerca de 21; un empate "
            "devuelve lo apostado sin premio."}}}},
        {"ruleta",
         {{{{"ruleta_huesos", 0},
            "37 casillas, como en la ruleta europea: 18 rojas, 18 negras y el 0 del Diablo."},
           {{"ruleta_bola", 0},
            "Apuesta en el tapete: color, par o impar, 1-18 o 19-36, una docena o un número."},
           {{"ruleta_huesos", 3}, "La bola gira y se para en una casilla."},
           {{"alma_llama", 1},
            "Color, par o impar y mitades pagan x1; la docena, x2; el número exacto además te devuelve un "
            "sentido perdido. El 0 pierde."}}}},
        {"revolver",
         {{{{"revolver", 0}, "6 recámaras y 1 bala; nadie sabe dónde está."},
           {{"revolver", 0}, "Cada clic en vacío te mantiene con vida y sube el premio."},
           {{"mazo", 0}, "Si te plantas, cobras: 2 disparos = 1 carta, 3 = 2, 4 = 3, 5 = 4."},
           {{"alma_llama", 1}, "Si sale la bala, pierdes el alma apostada y todo el premio acumulado."}}}},
        {"mayor_menor",
         {{{{"mayor_menor", 0}, "El Tallador levanta una carta del as (1) al 7."},
           {{"veintiuno_cartas", 0}, "Di si la siguiente será mayor o menor. Una carta igual es un fallo."},
           {{"mazo", 0}, "1 acierto = 1 carta, 2 = 2, 3 = 4. Tras cada acierto puedes plantarte."},
           {{"alma_llama", 1}, "Si fallas, pierdes el alma apostada y el premio acumulado."}}}},
        {"ratas",
         {{{{"ratas", 0}, "Cuatro ratas, roja, azul, verde y amarilla, con las mismas posibilidades."},
           {{"ratas", 0}, "Elige una y empieza la carrera."},
           {{"mazo", 0}, "Si llega primera, robas 4 cartas; si llega segunda, recuperas el alma."},
           {{"alma_llama", 1}, "Tercera o cuarta: pierdes el alma apostada."}}}},
        {"guillotina",
         {{{{"guillotina", 0}, "Seis cuerdas sujetan la cuchilla; solo una la suelta."},
           {{"guillotina", 0}, "Elige una cuerda y córtala; si no pasa nada, sube el premio."},
           {{"mazo", 0}, "Si te plantas, cobras: 2 cuerdas = 1 carta, 3 = 2, 4 = 3, 5 = 4."},
           {{"alma_llama", 1}, "Si cae la cuchilla, pierdes el alma apostada y el premio acumulado."}}}},
        {"ataudes",
         {{{{"ataudes", 0}, "Tres ataúdes cerrados; en uno hay un alma."},
           {{"ataudes", 0}, "Abre uno: solo tienes un intento."},
           {{"mazo", 0}, "Si aciertas, robas 3 cartas."},
           {{"alma_llama", 1}, "Si está vacío, pierdes el alma apostada."}}}},
        {"rasca",
         {{{{"rasca", 0}, "Un pergamino con 3 filas de 3 sellos de lacre."},
           {{"tragaperras_simbolos", 1}, "Elige una fila y ráscala: aparecen 3 símbolos."},
           {{"mazo", 0}, "Tres iguales: robas 2 cartas; tres calaveras: 4."},
           {{"alma_llama", 1}, "Si no coinciden, pierdes el alma apostada."}}}},
    };
    return table;
}

// The keys are law ids, not game ids, so a lookup with an id from GAMES finds nothing.
const TextMap& CasinoText::LAW_WHY() {
    // The sentences only describe the laws, so a new number here changes no rule. With
    // ataque_menos, an Ataque that takes 3 souls takes 2, while one that takes 1 still takes 1,
    // because of the stated minimum.
    static const TextMap table = {
        {"ataque_mas", "Cada Ataque quita 1 alma más de lo que dice su carta."},
        {"pacto_doble", "Cerrar un Pacto cuesta 2 PA en vez de 1."},
        {"sin_curar", "Ninguna carta ni pacto cura almas esta ronda."},
        {"duelo_moneda", "Los Duelos (Pulso y Moneda) se deciden lanzando la Moneda del Diablo."},
        {"ataque_menos", "Cada Ataque quita 1 alma menos, pero siempre al menos 1."},
        {"robo_extra", "Al empezar tu turno robas 1 carta más."},
        {"sin_defensa", "Escudo y Espejo no paran nada esta ronda."},
        {"hambre", "Al acabar la ronda todos pierden 1 alma."},
        {"casino_gratis", "Jugar Habilidades de Casino no gasta PA esta ronda."},
        {"mala_racha", "El Tallador tuerce la suerte del que va ganando (a veces pierde aunque acierte)."},
    };
    return table;
}

}  // namespace vesko
