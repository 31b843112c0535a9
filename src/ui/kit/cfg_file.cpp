/*
 * Reads and writes settings text made of sections whose keys each hold one JSON value. load feeds
 * a file's bytes to parse, which fills the ordered section vectors through set; text walks the
 * same vectors to produce what save writes. The typed getters all go through find and fall back on
 * the caller's default, so a wrong type in one key does no harm to the others, whereas one
 * malformed line makes parse reject the entire file.
 */
#include "ui/kit/cfg_file.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <limits>
#include <sstream>

namespace vesko {

namespace {

std::string trim(const std::string& s) {
    // Carriage return is included so that files with CRLF line ends parse the same; getline has
    // already removed the newline.
    const char* ws = " \t\r";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Refuses the characters that would confuse the line format. Only parse runs this check, so names
// given to set must already obey it for the text to be readable again.
bool valid_name(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c == '=' || c == '[' || c == ']' || c == '\n' || c == ' ' || c == '\t') return false;
    return true;
}

}  // namespace

int whole_number(const Json& value, int fallback) {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Read as signed, a number past the signed range would wrap round to a small one.
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        return v > static_cast<unsigned long long>(hi) ? fallback : static_cast<int>(v);
    }
    // The unsigned case has to come first, because is_number_integer is also true for unsigned
    // values.
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        return v < lo || v > hi ? fallback : static_cast<int>(v);
    }
    if (value.is_number_float()) {
        // Cut towards zero before the range check: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN
        // must be refused, since converting them to int is undefined.
        const double v = std::trunc(value.get<double>());
        return std::isfinite(v) && v >= lo && v <= hi ? static_cast<int>(v) : fallback;
    }
    if (value.is_string()) {
        const QString s = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        // Only whole text counts: " 7 " gives 7, while "7.5" gives the fallback.
        const int v = s.toInt(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

std::optional<CfgFile> CfgFile::parse(const std::string& text) {
    CfgFile file;
    std::string section;
    bool in_section = false;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // A lone "[" also fails here, so the line has at least two characters when size() - 2
            // is computed below.
            if (line.back() != ']') return std::nullopt;
            section = trim(line.substr(1, line.size() - 2));
            if (!valid_name(section)) return std::nullopt;
            in_section = true;
            // An empty section still exists in the file.
            bool known = false;
            for (const auto& s : file._sections) known = known || s.first == section;
            if (!known) file._sections.emplace_back(section, Section{});
            continue;
        }
        // Only the first "=" splits the line, so a value such as ["a=b"] survives intact.
        const auto eq = line.find('=');
        if (!in_section || eq == std::string::npos) return std::nullopt;
        const std::string key = trim(line.substr(0, eq));
        if (!valid_name(key)) return std::nullopt;
        // With exceptions turned off, bad JSON comes back as a discarded value. An empty value, as
        // in "crt=", is bad JSON too.
        Json value = Json::parse(trim(line.substr(eq + 1)), nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        // A repeated key keeps its first place and takes the last value.
        file.set(section, key, std::move(value));
    }
    return file;
}

std::optional<CfgFile> CfgFile::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(f.readAll().toStdString());
}

std::string CfgFile::text() const {
    std::string out;
    for (const auto& [name, keys] : _sections) {
        if (!out.empty()) out += '\n';
        out += '[' + name + "]\n";
        // dump with -1 keeps each value on one line, newlines inside strings being escaped, which
        // parse relies on. Invalid UTF-8 is replaced rather than making dump throw.
        for (const auto& [key, value] : keys)
            out += key + '=' + value.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
    }
    return out;
}

bool CfgFile::save(const QString& path) const {
    // Empty permissions mean that the other overload leaves them alone.
    return save(path, {});
}

bool CfgFile::save(const QString& path, QFileDevice::Permissions permissions) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set on the temporary file, so the renamed file is never more open than asked.
    if (permissions && !f.setPermissions(permissions)) {
        f.cancelWriting();
        return false;
    }
    const std::string t = text();
    if (f.write(t.data(), static_cast<qint64>(t.size())) != static_cast<qint64>(t.size())) {
        f.cancelWriting();
        return false;
    }
    // Only commit puts the new content in place of the old file; the earlier failure paths leave
    // the existing file as it was.
    return f.commit();
}

void CfgFile::set(const std::string& section, const std::string& key, Json value) {
    for (auto& [name, keys] : _sections) {
        if (name != section) continue;
        for (auto& kv : keys)
            if (kv.first == key) {
                kv.second = std::move(value);
                return;
            }
        keys.emplace_back(key, std::move(value));
        return;
    }
    _sections.emplace_back(section, Section{{key, std::move(value)}});
}

// The pointer leads into this object's own vectors, so a later set may invalidate it.
const Json* CfgFile::find(const std::string& section, const std::string& key) const {
    for (const auto& [name, keys] : _sections) {
        if (name != section) continue;
        for (const auto& kv : keys)
            if (kv.first == key) return &kv.second;
    }
    return nullptr;
}

bool CfgFile::get_bool(const std::string& section, const std::string& key, bool def) const {
    const Json* v = find(section, key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

int CfgFile::get_int(const std::string& section, const std::string& key, int def) const {
    const Json* v = find(section, key);
    // The is_number test keeps text out: "3" in quotes gives def here, although whole_number alone
    // would accept it.
    return v && v->is_number() ? whole_number(*v, def) : def;
}

double CfgFile::get_real(const std::string& section, const std::string& key, double def) const {
    const Json* v = find(section, key);
    return v && v->is_number() ? v->get<double>() : def;
}

std::string CfgFile::get_text(const std::string& section, const std::string& key,
                              const std::string& def) const {
    const Json* v = find(section, key);
    return v && v->is_string() ? v->get<std::string>() : def;
}

Json CfgFile::get_list(const std::string& section, const std::string& key, const Json& def) const {
    const Json* v = find(section, key);
    return v && v->is_array() ? *v : def;
}

}  // namespace vesko
