/*
 * Works out the data and resource folders from environment variables, falling back step by step to
 * built-in choices, and reads the version text from the resource folder. The folders are computed
 * anew on each call, but the version is cached.
 */
#include "core/paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef VESKO_SOURCE_ASSETS
#define VESKO_SOURCE_ASSETS ""
#endif

namespace vesko {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables look alike to callers, so an empty one falls through to the next
// choice.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path executable_dir() {
    std::error_code ec;
    // Where this link cannot be read, the empty result sends res_dir() to its last fallback.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

fs::path user_dir() {
    if (auto v = env("VESKO_USER_DIR"); !v.empty()) return v;
#ifdef _WIN32
    if (auto v = env("APPDATA"); !v.empty()) return fs::path(v) / "vesko";
#endif
    if (auto v = env("XDG_DATA_HOME"); !v.empty()) return fs::path(v) / "vesko";
    if (auto v = env("HOME"); !v.empty()) return fs::path(v) / ".local" / "share" / "vesko";
    return fs::path("vesko-data");
}

fs::path res_dir() {
    if (auto v = env("VESKO_RES_DIR"); !v.empty()) return v;
    std::error_code ec;
    if (const fs::path exe = executable_dir(); !exe.empty() && fs::is_directory(exe / "assets", ec))
        return exe / "assets";
    return fs::path(VESKO_SOURCE_ASSETS);
}

const std::string& app_version() {
    static const std::string version = [] {
        std::ifstream in(res_dir() / "version.txt", std::ios::binary);
        if (!in) return std::string();
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        const char* ws = " \t\r\n";
        const auto b = s.find_first_not_of(ws);
        if (b == std::string::npos) return std::string();
        // For " 1.2\n" b is 1 and the last kept index is 3, so the length is 3.
        return s.substr(b, s.find_last_not_of(ws) - b + 1);
    }();
    return version;
}

}  // namespace vesko
