// Where the program's files are: the user data folder and the resource folder.
// The shell's user folder (QStandardPaths::AppDataLocation with the application
// name "vesko") is the same folder computed here, so core and shell agree.
#pragma once

#include <filesystem>
#include <string>

namespace vesko {

// VESKO_USER_DIR when set; else the platform's per-user data folder + "vesko".
std::filesystem::path user_dir();
// VESKO_RES_DIR when set; else "assets" beside the executable; else the source tree's assets.
std::filesystem::path res_dir();
// The trimmed text of version.txt in the resource folder; "" when missing. Read once.
const std::string& app_version();

}  // namespace vesko
