/*
 * Creates a new log file for one match and appends lines to it. open() makes the folder, lets
 * rotate() delete surplus logs, then tries names from file_name() until one is free. The returned
 * object owns the file handle and closes it when destroyed. is_log_name() has to match what
 * file_name() produces, or rotation would pass over those files.
 */
#include "core/match_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace vesko {

namespace fs = std::filesystem;

std::string MatchLog::file_name(const std::tm& t, int64_t seed, int suffix) {
    // tm_year counts from 1900 and tm_mon from 0. The zero padding makes text order follow time
    // order, which rotate() relies on.
    std::string s = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}-{:02d}-{:02d}_{}", t.tm_year + 1900,
                                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, seed);
    if (suffix > 0) s += fmt::format("-{}", suffix);
    return s + ".log";
}

bool MatchLog::is_log_name(std::string_view name) {
    static const std::regex re(R"(\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}_-?\d+(-\d+)?\.log)");
    return std::regex_match(name.begin(), name.end(), re);
}

namespace {

void rotate(const fs::path& dir, int keep) {
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code overloads end the scan on an unreadable folder instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        std::string name = it->path().filename().string();
        if (MatchLog::is_log_name(name)) names.push_back(std::move(name));
    }
    // The 1 reserves room for the log about to be created: 500 logs with keep 500 give an excess
    // of 1.
    const long excess = long(names.size()) + 1 - keep;
    if (excess <= 0) return;
    // Names start with the timestamp, so the earliest come first and are the ones removed.
    std::sort(names.begin(), names.end());
    for (long i = 0; i < excess && i < long(names.size()); ++i) fs::remove(dir / names[i], ec);
}

}  // namespace

std::unique_ptr<MatchLog> MatchLog::open(const fs::path& dir, int64_t seed, int keep, std::time_t now) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "No se puede crear la carpeta del registro de partida: %s\n",
                     dir.string().c_str());
        return nullptr;
    }
    rotate(dir, keep);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    for (int suffix = 0; suffix < 1000; ++suffix) {
        fs::path p = dir / file_name(local, seed, suffix);
        // "x": create exclusively, so an existing log is never truncated.
        if (std::FILE* f = std::fopen(p.string().c_str(), "wbx"))
            return std::unique_ptr<MatchLog>(new MatchLog(f, p));
        // Only a name clash is worth another suffix; a different error ends the attempt.
        if (errno != EEXIST) {
            std::fprintf(stderr, "No se puede abrir el registro de partida %s: %s\n", p.string().c_str(),
                         std::strerror(errno));
            return nullptr;
        }
    }
    std::fprintf(stderr, "No se puede abrir un registro de partida nuevo en %s\n", dir.string().c_str());
    return nullptr;
}

MatchLog::~MatchLog() {
    if (_f) std::fclose(_f);
}

void MatchLog::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), _f);
    std::fputc('\n', _f);
}

void MatchLog::flush() {
    std::fflush(_f);
}

}  // namespace vesko
