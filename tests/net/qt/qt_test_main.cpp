// Network shell tests run inside one QCoreApplication, with VESKO_USER_DIR set
// to a fresh temporary folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vesko-net-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) setenv("VESKO_USER_DIR", dir, 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
