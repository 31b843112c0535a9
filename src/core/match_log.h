// The match log file: a JSON header line, then events and actions, one per line,
// in a folder that keeps at most LOG_KEEP match logs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vesko {

inline constexpr int LOG_KEEP = 500;

class MatchLog {
  public:
    // Creates `dir` (with parents), deletes the oldest match logs so that at most
    // `keep` remain with the new one, and creates a new file exclusively (a clash
    // gets a suffix, never truncates). nullptr, with one line on standard error,
    // when no file can be opened.
    static std::unique_ptr<MatchLog> open(const std::filesystem::path& dir, int64_t seed, int keep = LOG_KEEP,
                                          std::time_t now = std::time(nullptr));

    // "YYYY-MM-DDTHH-MM-SS_<seed>.log", and "..._<seed>-<k>.log" for a clash.
    static std::string file_name(const std::tm& local, int64_t seed, int suffix = 0);
    // Whether a file name is one this class writes (only those are rotated).
    static bool is_log_name(std::string_view name);

    ~MatchLog();
    MatchLog(const MatchLog&) = delete;
    MatchLog& operator=(const MatchLog&) = delete;

    // Writes `text` and a "\n".
    void line(std::string_view text);
    void flush();
    const std::filesystem::path& path() const { return _path; }

  private:
    MatchLog(std::FILE* f, std::filesystem::path p) : _f(f), _path(std::move(p)) {}
    std::FILE* _f;
    std::filesystem::path _path;
};

}  // namespace vesko
