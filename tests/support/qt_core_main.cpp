// The main of the network test binaries: a fresh VESKO_USER_DIR like every test
// binary, and one Qt application whose event loop the WebSocket clients and
// services, the fake servers and the child processes share.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vesko-net-test-XXXXXX").string();
    if (char* dir = mkdtemp(tmpl.data())) setenv("VESKO_USER_DIR", dir, 1);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesko"));
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
