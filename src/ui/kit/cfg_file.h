// The settings files of the user data folder ("ui.cfg", "audio.cfg", "net.cfg"):
// sections of key = value lines, each value one JSON literal (true, 3, 0.5,
// "texto", [1, 2]), so types and lists survive a round trip. Keys keep the order
// in which they were set; the file is always written whole.
#pragma once

#include <QFileDevice>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace vesko {

class CfgFile {
  public:
    using Section = std::vector<std::pair<std::string, Json>>;

    // The file parsed from text; nothing when any line is malformed.
    static std::optional<CfgFile> parse(const std::string& text);
    // The file read from disk; nothing when missing, unreadable or malformed.
    static std::optional<CfgFile> load(const QString& path);

    // The text of the whole file, sections and keys in the order they were set.
    std::string text() const;
    // Writes the whole file atomically (QSaveFile); false when the write failed.
    bool save(const QString& path) const;
    // The same, the file carrying `permissions` from the moment it appears.
    bool save(const QString& path, QFileDevice::Permissions permissions) const;

    // Sets a key, keeping its place when it already exists.
    void set(const std::string& section, const std::string& key, Json value);
    // The stored value, or nullptr.
    const Json* find(const std::string& section, const std::string& key) const;
    // The key is present, whatever its value.
    bool has(const std::string& section, const std::string& key) const {
        return find(section, key) != nullptr;
    }

    // Typed reads: the default when the key is absent or holds another type.
    bool get_bool(const std::string& section, const std::string& key, bool def) const;
    // A whole number; a real is cut to its whole part.
    int get_int(const std::string& section, const std::string& key, int def) const;
    double get_real(const std::string& section, const std::string& key, double def) const;
    std::string get_text(const std::string& section, const std::string& key, const std::string& def) const;
    // A list; a non-list reads as the default.
    Json get_list(const std::string& section, const std::string& key, const Json& def) const;

    // Sections in file order, each with its keys in order.
    const std::vector<std::pair<std::string, Section>>& sections() const { return _sections; }

  private:
    std::vector<std::pair<std::string, Section>> _sections;
};

// A value turned into a whole number: integers as they are, finite reals cut,
// numeric text parsed; anything else is `fallback`.
int whole_number(const Json& value, int fallback);

}  // namespace vesko
