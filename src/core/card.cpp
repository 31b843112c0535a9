/*
 * Holds the constant table of card kinds and the list of copies per kind, and turns them into
 * lookups, JSON and the unshuffled deck. A string id goes through Cards::def, a binary search over
 * a sorted index of pointers into DEFS; Card::of turns the pointer it finds into a row number, and
 * from then on a card is that one byte. The name, row and predicate helpers rest on the same
 * search, so an unknown id ends as the id echoed back, an empty optional or false, while from_json
 * throws. The index is the one piece of state built at run time, on first use.
 */
#include "core/card.h"

#include <algorithm>

namespace vesko {

// Rows follow the field order of CardDef: id, name, family, type, power, dmg, part, rescue, text.
// A row's position is the value kept in Card::index, so inserting or moving a row renumbers the
// kinds behind it, and row 0, garra, is what a default-constructed Card stands for. Ids must stay
// unique, since def returns one row per id. Zero is a real number here while -1 means absent:
// maldicion has dmg 0, escudo has dmg -1. Long texts are adjacent literals that the compiler joins
// with nothing between them, so each piece carries its own trailing space.
const std::array<CardDef, 80> Cards::DEFS = {{
    {"garra", "Garra", "mundana", "ataque", 1, 1, "", "", "1 de daño a un jugador."},
    {"colmillo", "Colmillo", "mundana", "ataque", 2, 2, "", "", "2 de daño a un jugador."},
    {"hoz", "Hoz", "mundana", "ataque", 3, 1, "", "", "1 de daño a cada rival a la vez."},
    {"maldicion", "Maldición", "mundana", "ataque", 2, 0, "", "",
     "Maldice a un jugador: al empezar su próximo turno pierde 1 alma."},
    {"sangria", "Sangría", "mundana", "ataque", 4, 3, "", "",
     "Pierdes 1 alma y haces 3 de daño a un jugador. Solo con 2 almas o más."},
    {"escudo", "Escudo de Hueso", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, anulas el golpe: no recibes daño."},
    {"espejo", "Espejo Roto", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, el golpe no te llega: rebota y lo recibe quien te atacó."},
    {"caliz", "Cáliz de Sangre", "mundana", "utilidad", -1, -1, "", "", "Recuperas 1 alma."},
    {"cadena", "Cadena", "mundana", "utilidad", -1, -1, "", "", "Un rival pierde su próximo turno."},
    {"mano", "Mano Ajena", "mundana", "utilidad", -1, -1, "", "",
     "Robas 1 carta al azar de la mano de un rival."},
    {"guadana", "Guadaña Hambrienta", "mundana", "ataque", 2, 2, "", "",
     "2 de daño a un jugador. Si le quita almas, recuperas 1 alma."},
    {"clavo", "Clavo de Ataúd", "mundana", "ataque", 1, 1, "", "",
     "1 de daño a un jugador. No se puede parar con Defensas."},
    {"enjambre", "Enjambre", "mundana", "ataque", 2, 1, "", "",
     "1 de daño a un jugador y 1 de daño a otro rival al azar."},
    {"hacha", "Hacha del Verdugo", "mundana", "ataque", 3, 3, "", "",
     "3 de daño a un jugador. No robas carta al empezar tu próximo turno."},
    {"arana", "Beso de Araña", "mundana", "ataque", 2, 1, "", "",
     "1 de daño a un jugador. Si le quita almas, queda envenenado: al empezar su próximo turno pierde 1 alma "
     "más."},
    {"rayo", "Rayo Negro", "mundana", "ataque", 3, 0, "", "",
     "1 de daño a un jugador por cada sentido que hayas perdido (máximo 3). Solo si has perdido alguno."},
    {"garfio", "Garfio", "mundana", "ataque", 2, 1, "", "",
     "1 de daño a un jugador. Si le quita almas, le robas 1 carta al azar de su mano."},
    {"juicio", "Juicio Final", "mundana", "ataque", 4, 4, "", "",
     "4 de daño a un jugador. Solo con 2 almas o menos."},
    {"vudu", "Muñeco Vudú", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, recibes el golpe, pero quien te atacó recibe uno igual."},
    {"ataud", "Ataúd", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, anulas el golpe, pero pierdes tu próximo turno."},
    {"humo", "Capa de Humo", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, la mitad de las veces esquivas el golpe y esta carta vuelve a tu mano; si no, "
     "recibes el golpe."},
    {"chivo", "Chivo Expiatorio", "mundana", "defensa", 3, -1, "", "",
     "Cuando te atacan, el golpe cae sobre otro jugador al azar que no seas tú ni quien te atacó."},
    {"peste", "Peste", "mundana", "utilidad", -1, -1, "", "",
     "Cada rival descarta 1 carta al azar de su mano."},
    {"ladron", "Ladrón de Tumbas", "mundana", "utilidad", -1, -1, "", "",
     "Te llevas a la mano la carta de más arriba del descarte que no sea un Ladrón de Tumbas."},
    {"reloj", "Reloj Roto", "mundana", "utilidad", -1, -1, "", "",
     "Al acabar este turno, juegas otro seguido."},
    {"bola", "Bola de Cristal", "mundana", "utilidad", -1, -1, "", "",
     "Miras las 3 cartas de arriba del mazo y te quedas una; las otras vuelven debajo del mazo."},
    {"campana", "Campana Fúnebre", "mundana", "utilidad", -1, -1, "", "",
     "La ronda acaba ya: se resuelven los pactos y empieza la siguiente. Tu turno sigue con los PA que te "
     "queden."},
    {"llave", "Llave del Infierno", "mundana", "utilidad", -1, -1, "", "",
     "Un sentido que tengas hipotecado vuelve a estar intacto. El pacto sigue abierto, pero si fallas su "
     "Rescate ya no lo pierdes."},
    {"diezmo", "Diezmo", "mundana", "utilidad", -1, -1, "", "",
     "Cada rival con 3 cartas o más te da 1 carta al azar de su mano."},
    {"destinos", "Barajar Destinos", "mundana", "utilidad", -1, -1, "", "",
     "Intercambias toda tu mano con la de un rival."},
    {"vision", "Visión del Abismo", "pacto", "solo", -1, -1, "ojos", "",
     "Ganas la vista del Abismo: ves las cartas de todos los jugadores mientras dure el pacto.\nRescate "
     "(Ojos): quítale al menos 1 alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes los "
     "Ojos para siempre."},
    {"ojoporojo", "Ojo por Ojo", "pacto", "solo", -1, -1, "ojos", "",
     "Ganas +2 de daño en el primer golpe de tu próximo Ataque (no vale Maldición), y ese golpe se salta el "
     "límite de almas por turno.\nRescate (Ojos): ese Ataque debe quitar al menos 1 alma; si no atacas antes "
     "de que acabe la ronda, fallas.\nSi fallas, pierdes los Ojos para siempre."},
    {"serpiente", "Lengua de Serpiente", "pacto", "solo", -1, -1, "lengua", "",
     "Ganas 3 cartas (sin límite de mano) y +2 PA en este turno.\nRescate (Lengua): juega 2 cartas más en "
     "este mismo turno.\nSi fallas, pierdes la Lengua para siempre."},
    {"sangrefresca", "Sangre Fresca", "pacto", "solo", -1, -1, "olfato", "",
     "Ganas 2 almas; cada alma que no te quepa se convierte en 1 carta.\nRescate (Olfato): no pierdas ningún "
     "alma hasta que acabe la ronda.\nSi fallas, pierdes el Olfato para siempre."},
    {"dosuno", "Dos contra Uno", "pacto", "alianza", -1, -1, "manos", "",
     "Ganáis +1 de daño en cada golpe que cualquiera de los dos dé al enemigo común elegido.\nRescate "
     "(Manos): que el enemigo común pierda al menos 2 almas o caiga antes de que acabe la ronda.\nSi "
     "falláis, los dos perdéis las Manos para siempre.\nTraición: si uno de los dos ataca al otro, el "
     "traidor recupera sus Manos y el traicionado las pierde para siempre."},
    {"juramento", "Juramento de Sangre", "pacto", "alianza", -1, -1, "olfato", "",
     "Ganáis un reparto del dolor: de cada golpe que reciba uno de los dos, el otro se lleva la mitad "
     "(redondeando hacia abajo).\nRescate (Olfato): que los dos sigáis vivos al acabar la ronda.\nSi cae uno "
     "de los dos, el otro pierde el Olfato para siempre.\nTraición: si uno de los dos ataca al otro, el "
     "traidor recupera su Olfato y el traicionado lo pierde para siempre."},
    {"mercado", "Mercado Negro", "pacto", "alianza", -1, -1, "oidos", "",
     "Ganáis 2 cartas cada uno y después os intercambiáis 1 carta al azar.\nRescate (Oídos): cada uno debe "
     "jugar antes de que acabe la ronda la carta que le ha dado el otro (una Moneda del Diablo recibida ya "
     "cuenta como jugada).\nSi falláis, quien no haya jugado "
     "esa carta pierde los Oídos para siempre.\nTraición: si uno de los dos ataca al otro, el traidor "
     "recupera sus Oídos y el traicionado los pierde para siempre."},
    {"pulso", "Pulso", "pacto", "duelo", -1, -1, "manos", "",
     "Apuestas tus Manos y tu rival el sentido que elija; cada uno deja boca abajo un Ataque o una Defensa y "
     "gana el de más Poder (tu rival suma +1).\nSi ganas, recuperas tus Manos, y tu rival pierde para "
     "siempre el sentido que apostó y tantas almas como la diferencia de Poder (de 1 a 3).\nSi pierdes, "
     "pierdes tus Manos para siempre y tantas almas como la diferencia de Poder (de 1 a 3).\nEmpate: nadie "
     "pierde almas y cada uno recupera su parte."},
    {"moneda", "Moneda del Diablo", "pacto", "duelo", -1, -1, "oidos", "",
     "Apuestas tus Oídos y tu rival el sentido que elija; el Casino lo decide a cara o cruz.\nSi ganas, "
     "recuperas tus Oídos y robas 1 carta, y tu rival pierde 1 alma y, para siempre, el sentido que "
     "apostó.\nSi pierdes, pierdes 1 alma y tus Oídos para siempre; tu rival recupera su sentido y roba 1 "
     "carta."},
    {"mordaza", "Mordaza", "pacto", "duelo", -1, -1, "lengua", "",
     "Ganas una mordaza: en su próximo turno, el rival no podrá jugar cartas (solo pasar o apostar en el "
     "Casino).\nRescate (Lengua): que ese rival pierda al menos 1 alma o caiga antes de que empiece su "
     "próximo turno.\nSi fallas, pierdes la Lengua para siempre."},
    {"maldeojo", "Mal de Ojo", "pacto", "rival", -1, -1, "ojos", "foe",
     "Ganas que ese rival no pueda usar Defensas mientras dure el pacto.\nRescate (Ojos): que ese rival "
     "pierda al menos 1 alma o caiga antes de que acabe la ronda.\nSi fallas, pierdes los Ojos para "
     "siempre."},
    {"cuervo", "Ojo del Cuervo", "pacto", "rival", -1, -1, "ojos", "dmg",
     "Ganas la carta que elijas de la mano de un rival.\nRescate (Ojos): quítale al menos 1 alma a otro "
     "jugador antes de que acabe la ronda.\nSi fallas, pierdes los Ojos para siempre."},
    {"vigilia", "Vigilia", "pacto", "solo", -1, -1, "ojos", "dmg",
     "Ganas protección: nadie puede jugarte Ataques hasta que empiece tu próximo turno.\nRescate (Ojos): "
     "quítale al menos 1 alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes los Ojos para "
     "siempre."},
    {"confesor", "Oído del Confesor", "pacto", "rival", -1, -1, "oidos", "foe",
     "Ganas 1 carta al azar de la mano de un rival, y ves su mano mientras dure el pacto.\nRescate (Oídos): "
     "que ese rival pierda al menos 1 alma o caiga antes de que acabe la ronda.\nSi fallas, pierdes los "
     "Oídos para siempre."},
    {"sirena", "Canto de Sirena", "pacto", "rival", -1, -1, "oidos", "safe",
     "Ganas que el Ataque más fuerte de la mano de un rival se vuelva contra él: lo descarta y pierde tantas "
     "almas como su daño (mínimo 1).\nRescate (Oídos): no pierdas ningún alma hasta que acabe la ronda.\nSi "
     "fallas, pierdes los Oídos para siempre."},
    {"ecos", "Ecos", "pacto", "solo", -1, -1, "oidos", "dmg",
     "Ganas las 2 cartas de más arriba del descarte que no sean Ecos.\nRescate (Oídos): quítale al menos 1 "
     "alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes los Oídos para siempre."},
    {"intercambio", "Intercambio de Almas", "pacto", "rival", -1, -1, "lengua", "safe",
     "Ganas las almas de un rival que tenga más que tú: os intercambiáis las almas, sin pasar del máximo de "
     "cada uno.\nRescate (Lengua): no pierdas ningún alma hasta que acabe la ronda.\nSi fallas, pierdes la "
     "Lengua para siempre."},
    {"testimonio", "Falso Testimonio", "pacto", "rival", -1, -1, "lengua", "foe",
     "Ganas que un rival descarte 2 cartas al azar de su mano.\nRescate (Lengua): que ese rival pierda al "
     "menos 1 alma o caiga antes de que acabe la ronda.\nSi fallas, pierdes la Lengua para siempre."},
    {"ultima", "Última Palabra", "pacto", "rival", -1, -1, "lengua", "dmg",
     "Ganas una venganza: si caes mientras dure el pacto, ese rival pierde 3 almas.\nRescate (Lengua): "
     "quítale al menos 1 alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes la Lengua para "
     "siempre."},
    {"midas", "Manos de Midas", "pacto", "rival", -1, -1, "manos", "dmg",
     "Ganas 2 cartas al azar de la mano de un rival.\nRescate (Manos): quítale al menos 1 alma a otro "
     "jugador antes de que acabe la ronda.\nSi fallas, pierdes las Manos para siempre."},
    {"titiritero", "Titiritero", "pacto", "rival", -1, -1, "manos", "foe",
     "Ganas 2 cartas, y ese rival pierde su próximo turno.\nRescate (Manos): que ese rival pierda al menos 1 "
     "alma o caiga antes de que acabe la ronda.\nSi fallas, pierdes las Manos para siempre."},
    {"puno", "Puño de Hierro", "pacto", "solo", -1, -1, "manos", "dmg",
     "Ganas +1 de daño en cada golpe de tus Ataques mientras dure el pacto.\nRescate (Manos): quítale al "
     "menos 1 alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes las Manos para siempre."},
    {"dragon", "Aliento del Dragón", "pacto", "solo", -1, -1, "olfato", "safe",
     "Ganas un aliento de fuego: cada rival pierde 1 alma.\nRescate (Olfato): no pierdas ningún alma hasta "
     "que acabe la ronda.\nSi fallas, pierdes el Olfato para siempre."},
    {"rastro", "Rastro", "pacto", "solo", -1, -1, "olfato", "dmg",
     "Ganas el primer Ataque y el primer Pacto que haya en el mazo, buscando desde arriba.\nRescate "
     "(Olfato): quítale al menos 1 alma a otro jugador antes de que acabe la ronda.\nSi fallas, pierdes el "
     "Olfato para siempre."},
    {"flor", "Flor Cadáver", "pacto", "rival", -1, -1, "olfato", "safe",
     "Ganas 3 almas, y ese rival pierde 1 alma.\nRescate (Olfato): no pierdas ningún alma hasta que acabe la "
     "ronda.\nSi fallas, pierdes el Olfato para siempre."},
    {"dadocargado", "Dado Cargado", "casino", "habilidad", -1, -1, "", "",
     "En los Dados, cambias uno de tus dados al valor que elijas (los dos con Amplificador)."},
    {"cubiletedoble", "Cubilete Doble", "casino", "habilidad", -1, -1, "", "",
     "En los Dados, vuelves a tirar tus dos dados."},
    {"ojocubilete", "Ojo en el Cubilete", "casino", "habilidad", -1, -1, "", "",
     "En los Dados, ves en secreto uno de los dados de otro jugador al azar (sus dos dados con "
     "Amplificador)."},
    {"asmanga", "As en la Manga", "casino", "habilidad", -1, -1, "", "",
     "En el Veintiuno, cambias tu última carta por la de arriba del mazo (dos veces con Amplificador)."},
    {"cartamarcada", "Carta Marcada", "casino", "habilidad", -1, -1, "", "",
     "En el Veintiuno, ves en secreto la carta de arriba del mazo (las dos de arriba con Amplificador)."},
    {"bancasudorosa", "Banca Sudorosa", "casino", "habilidad", -1, -1, "", "",
     "En el Veintiuno, el Tallador tiene que pedir 1 carta más después de plantarse con 17 o más (2 con "
     "Amplificador)."},
    {"bolapesada", "Bola Pesada", "casino", "habilidad", -1, -1, "", "",
     "En la Ruleta, mueves la bola 1 casilla hacia el lado que elijas (2 con Amplificador)."},
    {"casillamaldita", "Casilla Maldita", "casino", "habilidad", -1, -1, "", "",
     "En la Ruleta, si la bola cae en el 0, pasa a un número al azar del 1 al 36."},
    {"monedadoble", "Moneda Doble", "casino", "habilidad", -1, -1, "", "",
     "En la Moneda, se vuelve a lanzar y te quedas con el resultado que más te convenga (dos lanzamientos "
     "más con Amplificador)."},
    {"dobleonada", "Doble o Nada", "casino", "habilidad", -1, -1, "", "",
     "En cualquier juego del Casino, el premio y el castigo se duplican (x4 con Amplificador)."},
    {"sabotaje", "Sabotaje", "casino", "habilidad", -1, -1, "", "",
     "Anula la Habilidad de Casino que otro jugador acaba de jugar."},
    {"fantasmacasino", "Fantasma del Casino", "casino", "habilidad", -1, -1, "", "",
     "Si pierdes un juego del Casino en el que te jugabas un sentido, lo recuperas pagando 1 alma."},
    {"prorroga", "Prórroga", "habpacto", "habilidad", -1, -1, "", "",
     "Aplaza una ronda el Rescate de uno de tus pactos (dos rondas con Amplificador). No vale para Mordaza "
     "ni Lengua de Serpiente."},
    {"fianza", "Fianza", "habpacto", "habilidad", -1, -1, "", "",
     "Pagas 1 alma y el próximo Rescate fallido de uno de tus pactos se perdona: sigue abierto otra ronda "
     "(dos veces con Amplificador). Necesitas 2 almas o más; no vale para Mordaza ni Lengua de Serpiente."},
    {"sustituto", "Sustituto", "habpacto", "habilidad", -1, -1, "", "",
     "Uno de tus pactos (no de Alianza) pasa a hipotecar otro de tus sentidos intactos, y el que tenía queda "
     "libre."},
    {"rescision", "Rescisión", "habpacto", "habilidad", -1, -1, "", "",
     "Pagas 1 alma y cancelas uno de tus pactos (no de Alianza): recuperas su sentido. Necesitas 2 almas o "
     "más."},
    {"testigomudo", "Testigo Mudo", "habpacto", "habilidad", -1, -1, "", "",
     "Anula la Habilidad de Pacto que otro jugador acaba de jugar."},
    {"golpetraicionero", "Golpe Traicionero", "habmundana", "habilidad", -1, -1, "", "",
     "Acompaña a un Ataque: no se puede parar con Escudo de Hueso."},
    {"ecosangre", "Eco de Sangre", "habmundana", "habilidad", -1, -1, "", "",
     "Acompaña a un Ataque (no a Maldición): si quita almas, recuperas 1 alma (2 con Amplificador)."},
    {"contrapeso", "Contrapeso", "habmundana", "habilidad", -1, -1, "", "",
     "Acompaña a una Defensa: después de usarla robas 1 carta (2 con Amplificador)."},
    {"cartafalsa", "Carta Falsa", "habmundana", "habilidad", -1, -1, "", "",
     "Juegas boca abajo una Garra, Colmillo, Maldición, Cadena o Mano Ajena y anuncias una de ellas (sin "
     "Lengua, solo Garra): si nadie duda, hace lo anunciado. Si alguien duda y mentías, la jugada se anula y "
     "pierdes 1 alma; si decías la verdad, quien dudó pierde 1 alma y la carta hace lo anunciado."},
    {"prisa", "Prisa", "habmundana", "habilidad", -1, -1, "", "",
     "Acompaña a un Ataque o una Utilidad: esa carta no te cuesta PA."},
    {"amplificador", "Amplificador", "meta", "meta", -1, -1, "", "",
     "Acompaña a una Habilidad: su efecto se aplica dos veces."},
    {"sello", "Sello", "meta", "meta", -1, -1, "", "",
     "Acompaña a una Habilidad de Casino o de Pacto: nadie puede anularla con Sabotaje ni Testigo Mudo."},
    {"contraclausula", "Contracláusula", "meta", "meta", -1, -1, "", "",
     "Acompaña a Sabotaje o Testigo Mudo: quien jugó la Habilidad anulada pierde además 1 alma."},
}};

// The counts add up to 104 cards: 51 mundana, 27 pacto and 26 from the four skill families. The
// skill rows come last, from dadocargado on, so leaving them out keeps the first 78 cards exactly
// as they are. Each id must also be in DEFS, because build_deck dereferences the lookup without
// testing it. The equal array lengths do not enforce that: a kind without a row here would not
// reach the deck, and a repeated id would add its copies twice. Reordering rows changes the list
// build_deck returns even when the totals stay the same.
const std::array<std::pair<std::string_view, int>, 80> Cards::COUNTS = {{
    {"garra", 6},
    {"colmillo", 4},
    {"hoz", 2},
    {"maldicion", 3},
    {"sangria", 2},
    {"escudo", 3},
    {"espejo", 2},
    {"caliz", 3},
    {"cadena", 3},
    {"mano", 3},
    {"guadana", 1},
    {"clavo", 1},
    {"enjambre", 1},
    {"hacha", 1},
    {"arana", 1},
    {"rayo", 1},
    {"garfio", 1},
    {"juicio", 1},
    {"vudu", 1},
    {"ataud", 1},
    {"humo", 1},
    {"chivo", 1},
    {"peste", 1},
    {"ladron", 1},
    {"reloj", 1},
    {"bola", 1},
    {"campana", 1},
    {"llave", 1},
    {"diezmo", 1},
    {"destinos", 1},
    {"maldeojo", 1},
    {"cuervo", 1},
    {"vigilia", 1},
    {"confesor", 1},
    {"sirena", 1},
    {"ecos", 1},
    {"intercambio", 1},
    {"testimonio", 1},
    {"ultima", 1},
    {"midas", 1},
    {"titiritero", 1},
    {"puno", 1},
    {"dragon", 1},
    {"rastro", 1},
    {"flor", 1},
    {"ojoporojo", 2},
    {"pulso", 2},
    {"vision", 1},
    {"serpiente", 1},
    {"sangrefresca", 1},
    {"dosuno", 1},
    {"juramento", 1},
    {"mercado", 1},
    {"moneda", 1},
    {"mordaza", 1},
    {"dadocargado", 1},
    {"cubiletedoble", 1},
    {"ojocubilete", 1},
    {"asmanga", 1},
    {"cartamarcada", 1},
    {"bancasudorosa", 1},
    {"bolapesada", 1},
    {"casillamaldita", 1},
    {"monedadoble", 1},
    {"dobleonada", 1},
    {"sabotaje", 1},
    {"fantasmacasino", 1},
    {"prorroga", 1},
    {"fianza", 1},
    {"sustituto", 1},
    {"rescision", 1},
    {"testigomudo", 1},
    {"golpetraicionero", 1},
    {"ecosangre", 1},
    {"contrapeso", 1},
    {"cartafalsa", 1},
    {"prisa", 2},
    {"amplificador", 1},
    {"sello", 1},
    {"contraclausula", 1},
}};

namespace {

// Sorted view of DEFS for lookups by id inside scoring loops.
const std::vector<const CardDef*>& by_id() {
    // The language runs this initializer once, on the first call, even when several threads arrive
    // together. Later calls just return the finished vector, so a lookup costs a search and no
    // allocation.
    static const std::vector<const CardDef*> index = [] {
        std::vector<const CardDef*> v;
        // The loop variable has to be a reference: &d is then the address of the row inside DEFS.
        // With a by-value variable the vector would hold pointers to a copy that is gone after the
        // loop, and the pointer subtraction in Card::of would have no meaning.
        for (const auto& d : Cards::DEFS) v.push_back(&d);
        // Orders by the bytes of the id, for example hacha, hoz, humo. Cards::def searches with
        // the same less-than on the same field, and the two must change together or the binary
        // search misses rows that exist.
        std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->id < b->id; });
        return v;
    }();
    return index;
}

}  // namespace

// Finds a row in about seven comparisons for the 80 kinds. The pointer returned refers to DEFS
// itself, so it stays valid for the whole run, needs no release and can be turned back into a row
// number. The id passed in is not kept.
const CardDef* Cards::def(std::string_view id) {
    const auto& v = by_id();
    // Gives the first row whose id is not less than the key, which is a position and not yet a
    // match. The comparator takes a row on the left and a plain key on the right because
    // lower_bound calls it in that order.
    auto it = std::lower_bound(v.begin(), v.end(), id,
                               [](const CardDef* d, std::string_view k) { return d->id < k; });
    // The end test must come before the dereference, since a key that sorts after the last id
    // yields v.end(). The equality test then rejects near misses: "hoy" lands on hoz, differs from
    // it and gives nullptr. An empty id lands on the first row and is rejected in the same way.
    return it != v.end() && (*it)->id == id ? *it : nullptr;
}

// Never fails: an id outside the table comes back unchanged, so a caller that shows the result
// always has the text it passed in at least.
std::string Cards::name(std::string_view id) {
    const CardDef* d = def(id);
    // Both branches are string_views, and the copy into a string cuts the tie to the caller's
    // buffer that the fallback branch would otherwise keep.
    return std::string(d ? d->name : id);
}

// An unknown id gives an empty optional and not an empty object. For hoz the record holds name,
// family, type, text, power 3 and dmg 1, with no part or rescue key, so a reader must test for a
// key before using it.
std::optional<Json> Cards::row(std::string_view id) {
    const CardDef* d = def(id);
    if (!d) return std::nullopt;
    // These four keys are present for any known card. The id itself is not among them, so the
    // caller has to keep it beside the record.
    Json j = {{"name", d->name}, {"family", d->family}, {"type", d->type}, {"text", d->text}};
    // The test is >= 0 and not > 0 so that a true zero survives: maldicion and rayo keep "dmg": 0,
    // while escudo, stored as -1, gets no dmg key. Testing for a positive number would make those
    // two attacks look like cards without a damage value.
    if (d->power >= 0) j["power"] = d->power;
    if (d->dmg >= 0) j["dmg"] = d->dmg;
    // Part and rescue are tested separately because a pact can have the first without the second:
    // vision yields part "ojos" alone, maldeojo yields part "ojos" and rescue "foe".
    if (!d->part.empty()) j["part"] = d->part;
    if (!d->rescue.empty()) j["rescue"] = d->rescue;
    return j;
}

// Walks COUNTS and appends the copies of a kind next to each other, so the result is fully
// determined by the table and the flag: 104 cards with skills, 78 without. Nothing is shuffled
// here, and the first six cards are garra.
std::vector<Card> Cards::build_deck(bool skills) {
    std::vector<Card> deck;
    // Room for the full deck with skills, so the vector does not reallocate while it fills. It is
    // only a capacity: if the counts grow past it, the result is still right and costs one more
    // allocation.
    deck.reserve(104);
    for (const auto& [id, copies] : COUNTS) {
        // The dereference relies on the id being a DEFS id. An id misspelled in COUNTS would make
        // the optional empty, and reading it is undefined behaviour and not a reported error.
        const Card c = *Card::of(id);
        // Filters whole kinds before copying, and goes by family, so the metas leave the deck
        // together with the skills they accompany.
        if (!skills && c.is_skill()) continue;
        for (int i = 0; i < copies; ++i) deck.push_back(c);
    }
    return deck;
}

// The gate from text to Card: a value obtained here has an index inside the table, which the
// unchecked DEFS[index] in Card::def depends on. The explicit uint8_t constructor makes no such
// check.
std::optional<Card> Card::of(std::string_view id) {
    const CardDef* d = Cards::def(id);
    if (!d) return std::nullopt;
    // Pointer difference within one array gives the row number, for example 2 for hoz. It is
    // defined because def hands out pointers into DEFS and not into the sorted index. Row numbers
    // run from 0 to 79 and fit in uint8_t, which would hold up to 256 rows.
    return Card(uint8_t(d - Cards::DEFS.data()));
}

// Writes the id and not the index, so stored or transmitted JSON keeps its meaning when the rows
// of DEFS are reordered. Renaming an id, by contrast, makes from_json reject data written earlier.
void to_json(Json& j, Card c) {
    j = c.id();
}

// The inverse of to_json. The target is assigned after the check, so when this throws, c still has
// the value it had before.
void from_json(const Json& j, Card& c) {
    // The type test comes first because get_ref throws an error of its own on a value that is not
    // a string. With it, a number, a null and an unknown id all arrive at the single error below.
    // get_ref also reads the string in place, without a copy.
    std::optional<Card> k = j.is_string() ? Card::of(j.get_ref<const std::string&>()) : std::nullopt;
    // 302 is the id nlohmann/json itself uses for a value of the wrong type, so handlers of the
    // library's conversion errors see this one the same way. The message includes the offending
    // value.
    if (!k) throw Json::type_error::create(302, "not a card id: " + dump(j), &j);
    c = *k;
}

// Keeps duplicates and positions, so the result lines up with the input index by index; an empty
// list gives an empty list. The strings are owned copies.
std::vector<std::string> ids(const std::vector<Card>& cards) {
    std::vector<std::string> out;
    out.reserve(cards.size());
    // emplace_back is needed because std::string is built from a string_view only explicitly,
    // which push_back would not do.
    for (Card c : cards) out.emplace_back(c.id());
    return out;
}

// Decides by family, since the type column is not enough: the three hab and casino families share
// the type "habilidad", but the metas have "meta" as type. A new skill family has to be added
// here, or build_deck would deal it into the deck without skills.
bool Card::is_skill() const {
    const auto f = def().family;
    return f == "casino" || f == "habpacto" || f == "habmundana" || f == "meta";
}

// Follows the type column and not the damage, so maldicion and rayo count as attacks with their
// base damage of 0. An unknown id gives false, as the empty optional stops the && before the call.
bool Cards::is_attack(std::string_view id) {
    auto c = Card::of(id);
    return c && c->is_attack();
}

// Looks at the family, because pacts have four different types: solo, alianza, duelo and rival.
// Skills that act on pacts, such as prorroga, have the family habpacto and give false.
bool Cards::is_pact(std::string_view id) {
    auto c = Card::of(id);
    return c && c->is_pact();
}

// False can mean either a known card of another kind or an id outside the table; use Cards::def
// where that difference matters.
bool Cards::is_skill(std::string_view id) {
    auto c = Card::of(id);
    return c && c->is_skill();
}

}  // namespace vesko
