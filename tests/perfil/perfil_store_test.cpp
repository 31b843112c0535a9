// The store's schema: made on first open, kept on the next, and a file from a
// newer build is refused rather than misread.
#include "perfil/perfil_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdlib>
#include <filesystem>

namespace vesko {
namespace {

TEST(PerfilStore, SchemaIsMadeKeptAndNeverDowngraded) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const std::filesystem::path dir = std::getenv("VESKO_USER_DIR") ? std::getenv("VESKO_USER_DIR") : "/tmp";
    const QString path = QString::fromStdString((dir / "store_test.db").string());
    ProfileRow row;
    row.pid = std::string(64, 'e');
    row.name = "Eva";
    row.progress = Progression::fresh();
    // A played match fills every part of the progress: chars, quests, feats, titles.
    MatchLine line{
        .pid = row.pid, .name = "Eva", .character = "umbra", .won = true, .rescues = 2, .pacts = 3};
    Progression::apply_match(row.progress, line, {.rounds = 9, .humans_started = 2}, 100);
    ASSERT_FALSE(row.progress.quests.empty());
    ASSERT_FALSE(row.progress.feats.empty());
    {
        PerfilStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.schema_version(), 1);
        ASSERT_TRUE(store.begin());
        store.save(row, 100);
        ASSERT_TRUE(store.commit());
    }
    {
        PerfilStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.schema_version(), 1);
        const auto back = store.load(row.pid, 100);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->name, "Eva");
        EXPECT_EQ(back->progress, row.progress);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 99"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    PerfilStore newer;
    EXPECT_FALSE(newer.open(path));
}

}  // namespace
}  // namespace vesko
