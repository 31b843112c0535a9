// Shell tests run inside one QApplication, with VESKO_USER_DIR set to a fresh
// temporary folder and the application named as the client names itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vesko-ui-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) setenv("VESKO_USER_DIR", dir, 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A silent but working audio device, so the mixer's output path runs too.
    if (!std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesko"));
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
