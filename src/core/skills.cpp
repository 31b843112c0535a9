#include "core/skills.h"

namespace vesko {

const std::array<SkillDef, 25> Skills::DEFS = {{
    {"dadocargado", "casino", {"dados"}, true},
    {"cubiletedoble", "casino", {"dados"}, false},
    {"ojocubilete", "casino", {"dados"}, true},
    {"asmanga", "casino", {"veintiuno"}, true},
    {"cartamarcada", "casino", {"veintiuno"}, true},
    {"bancasudorosa", "casino", {"veintiuno"}, true},
    {"bolapesada", "casino", {"ruleta"}, true},
    {"casillamaldita", "casino", {"ruleta"}, false},
    {"monedadoble", "casino", {"moneda"}, true},
    {"dobleonada", "casino", {}, true},
    {"sabotaje", "casino", {}, false},
    {"fantasmacasino", "casino", {}, false},
    {"prorroga", "pacto", {}, true},
    {"fianza", "pacto", {}, true},
    {"sustituto", "pacto", {}, false},
    {"rescision", "pacto", {}, false},
    {"testigomudo", "pacto", {}, false},
    {"golpetraicionero", "mundana", {}, false},
    {"ecosangre", "mundana", {}, true},
    {"contrapeso", "mundana", {}, true},
    {"cartafalsa", "mundana", {}, false},
    {"prisa", "mundana", {}, false},
    {"amplificador", "meta", {}, false},
    {"sello", "meta", {}, false},
    {"contraclausula", "meta", {}, false},
}};

const SkillDef* Skills::def(std::string_view card) {
    for (const SkillDef& d : DEFS)
        if (d.card == card) return &d;
    return nullptr;
}

std::string_view Skills::kind(std::string_view card) {
    const SkillDef* d = def(card);
    return d ? d->kind : std::string_view{};
}

std::vector<std::string_view> Skills::metas_for(std::string_view skill) {
    const SkillDef* d = def(skill);
    if (!d || d->kind == "meta") return {};
    std::vector<std::string_view> out;
    if (d->amp) out.push_back("amplificador");
    const bool annuller = skill == "sabotaje" || skill == "testigomudo";
    if ((d->kind == "casino" || d->kind == "pacto") && !annuller) out.push_back("sello");
    if (annuller) out.push_back("contraclausula");
    return out;
}

}  // namespace vesko
