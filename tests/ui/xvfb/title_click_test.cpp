// The real `vesko` under Xvfb from a fresh user folder: it opens on the title;
// a person sets up a local match against three bots, plays seat 0 to the end
// screen, goes back to the title and leaves with "Salir", by X pointer clicks
// alone (`xdotool mousemove X Y click 1` at the screen points the client's
// live probe file reports). Screenshots go to the build's shots folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <set>

#include "client_shot.h"
#include "core/json.h"
#include "ui/kit/art.h"

namespace vesko {
namespace {

using testing::SHOTS;

// How many different colours a coarse grid of samples of the image shows.
int colours(const QImage& img) {
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 16)
        for (int x = 0; x < img.width(); x += 16) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// Pixels of a band close to a colour (each channel within 24).
int near(const QImage& img, QRect band, QColor c) {
    int k = 0;
    for (int y = band.top(); y <= band.bottom(); y += 2)
        for (int x = band.left(); x <= band.right(); x += 2) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 24 && std::abs(p.green() - c.green()) < 24 &&
                std::abs(p.blue() - c.blue()) < 24)
                ++k;
        }
    return k;
}

TEST(XvfbTitle, AFreshVeskoOpensOnTheTitle) {
    const QImage img = testing::client_shot({}, QStringLiteral("title_first_run.png"));
    ASSERT_EQ(img.size(), QSize(1920, 1080));  // full screen on a first run
    EXPECT_GT(colours(img), 8);
    // The yellow game title across the top, where a black window has nothing.
    EXPECT_GT(near(img, QRect(480, 30, 960, 110), Art::pal("amarillo")), 1000);
    EXPECT_EQ(near(img, QRect(0, 300, 100, 400), Art::pal("amarillo")), 0);
}

// The shown, enabled button of a snapshot with that text, or nullptr.
const Json* button(const Json& snap, std::string_view text) {
    const auto all = snap.find("buttons");
    if (all == snap.end() || !all->is_array()) return nullptr;
    for (const Json& b : *all)
        if (b.value("text", "") == text) return &b;
    return nullptr;
}

// The snapshot shows that button fully faded in.
bool ready(const Json& snap, std::string_view text) {
    const Json* b = button(snap, text);
    return b && b->value("opaque", false);
}

// What the snapshot shows of the match, or an empty object.
Json match_of(const Json& snap) {
    return snap.value("match", Json::object());
}

// The real program from a fresh user folder, with a live probe file; the test
// only reads that file and moves the X pointer.
class XvfbTitleMatch : public ::testing::Test {
  protected:
    // How long the snapshot must stay the same before the test acts on it: the
    // client rewrites it every 100 ms while anything it lists changes.
    static constexpr int STEADY_MS = 300;

    void SetUp() override {
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(user.isValid() && files.isValid());
        probe = files.filePath("probe.json");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESKO_USER_DIR", user.path());
        env.insert("VESKO_PROBE", probe);
        env.insert("VESKO_SEED", "17");
        env.insert("VESKO_TIME_SCALE", "0.05");
        vesko.setProcessEnvironment(env);
        vesko.setProcessChannelMode(QProcess::ForwardedChannels);
        vesko.start(QStringLiteral(VESKO_EXE), {});
        ASSERT_TRUE(vesko.waitForStarted(10000));
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "Vesko"});
        const bool found = search.waitForFinished(30000);
        if (!found) search.kill();
        ASSERT_TRUE(found && search.exitCode() == 0) << "no visible Vesko window";
    }
    void TearDown() override {
        if (vesko.state() == QProcess::NotRunning) return;
        vesko.kill();
        vesko.waitForFinished(5000);
    }

    // The program has ended, or ends within `ms` (waitForFinished is false
    // once the event loop has seen the end).
    bool ended(int ms) { return vesko.state() == QProcess::NotRunning || vesko.waitForFinished(ms); }
    // The latest snapshot the client wrote (kept when the file is not there yet).
    const Json& read() {
        QFile f(probe);
        if (f.open(QIODevice::ReadOnly)) {
            Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
            if (j.is_object()) snap = std::move(j);
        }
        return snap;
    }
    // Waits until the snapshot has stayed the same for STEADY_MS and `ok`
    // holds of it; false after `ms`, or when the program ended.
    bool wait_steady(const std::function<bool(const Json&)>& ok, int ms) {
        QElapsedTimer t, same;
        t.start();
        same.start();
        int64_t seq = snap.value("seq", int64_t(-1));
        while (t.elapsed() < ms && vesko.state() == QProcess::Running) {
            QTest::qWait(25);
            const int64_t now = read().value("seq", int64_t(-1));
            if (now != seq) {
                seq = now;
                same.restart();
            } else if (same.elapsed() >= STEADY_MS && ok(snap)) {
                return true;
            }
        }
        return false;
    }
    bool wait_screen(const std::string& screen, int ms, const std::function<bool(const Json&)>& ok = {}) {
        return wait_steady(
            [&](const Json& s) {
                return s.value("screen", "") == screen && !s.value("pending", true) && (!ok || ok(s));
            },
            ms);
    }
    // The X pointer goes to the point and clicks; then the test waits for the
    // client to show something new, or a moment when the click changed nothing.
    void click(const Json& at) {
        const int64_t seq = snap.value("seq", int64_t(-1));
        const int rc = QProcess::execute("xdotool", {"mousemove", QString::number(at.value("x", 0)),
                                                     QString::number(at.value("y", 0)), "click", "1"});
        ASSERT_EQ(rc, 0);
        ++clicks;
        QElapsedTimer t;
        t.start();
        while (read().value("seq", int64_t(-1)) == seq && t.elapsed() < 1500) QTest::qWait(25);
    }
    void click_button(std::string_view text) {
        const Json* b = button(snap, text);
        ASSERT_NE(b, nullptr) << text << " not in " << snap.dump();
        click(*b);
    }
    // The client saves what its window shows into the shots folder.
    void shot(const char* file) {
        QDir().mkpath(SHOTS);
        const QString path = QDir(SHOTS).filePath(file);
        QFile::remove(path);
        QSaveFile req(probe + ".shot-request");
        ASSERT_TRUE(req.open(QIODevice::WriteOnly));
        req.write(path.toUtf8());
        ASSERT_TRUE(req.commit());
        QElapsedTimer t;
        t.start();
        while (QFile::exists(probe + ".shot-request") && t.elapsed() < 10000) QTest::qWait(25);
        const QImage img(path);
        EXPECT_EQ(img.size(), QSize(1920, 1080)) << file;  // full screen on a first run
        EXPECT_GT(colours(img), 8) << file;
    }

    // One decision of the person at seat 0: where to click and what it counts
    // as; no point when there is none to make now.
    struct Step {
        Json at;
        int* count = nullptr;
    };
    Step person_step(const Json& s) {
        const Json m = match_of(s);
        const Json buttons = s.value("buttons", Json::array());
        std::vector<const Json*> choice;
        for (const Json& b : buttons)
            if (b.value("choice", false)) choice.push_back(&b);
        if (!choice.empty()) {
            // A fresh user folder makes the match offer a lone person the guided
            // match first: "No" keeps this the dealt match against three bots.
            const auto no = std::find_if(choice.begin(), choice.end(), [](const Json* b) {
                return b->value("text", "") == "No, ya sé jugar";
            });
            const auto pick =
                no != choice.end() ? no : std::find_if(choice.begin(), choice.end(), [](const Json* b) {
                    return b->value("text", "") != "Cancelar";
                });
            if (pick == choice.end() || !(*pick)->value("opaque", false)) return {};
            return {**pick, pick == no ? &declined : &answers};
        }
        // Targeting: the first seat that may be chosen.
        if (const Json t = m.value("targets", Json::array()); !t.empty()) return {t[0], &targets};
        if (!m.value("may_act", false)) return {};
        const Json* pass = button(s, "Pasar turno");
        if (!pass) return {};
        if (const Json c = m.value("cards", Json::array()); !c.empty()) return {c[0], &cards};
        return {*pass, &passes};
    }

    QTemporaryDir user, files;
    QString probe;
    QProcess vesko;
    Json snap = Json::object();
    int clicks = 0, cards = 0, passes = 0, answers = 0, targets = 0, declined = 0;
};

TEST_F(XvfbTitleMatch, SalirEndsTheRealProgram) {
    ASSERT_TRUE(wait_screen("title", 20000, [](const Json& s) { return ready(s, "Salir"); })) << snap.dump();
    click_button("Salir");
    ASSERT_TRUE(ended(10000)) << snap.dump();
    EXPECT_EQ(vesko.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesko.exitCode(), 0);
}

TEST_F(XvfbTitleMatch, APersonSetsUpAMatchAgainstThreeBotsPlaysItToTheEndAndComesBack) {
    ASSERT_TRUE(wait_screen("title", 20000, [](const Json& s) { return ready(s, "Jugar solo"); }))
        << snap.dump();
    shot("title_home.png");
    click_button("Jugar solo");
    ASSERT_TRUE(wait_screen("title", 5000, [](const Json& s) {
        return ready(s, "Repartir cartas") && !button(s, "Jugar solo");
    })) << snap.dump();
    shot("title_setup.png");
    click_button("Repartir cartas");
    ASSERT_TRUE(wait_screen("match", 5000)) << snap.dump();
    const Json want = Json::parse(R"([{"human":true,"style":"equilibrado","av":0},
        {"human":false,"style":"equilibrado","av":1},{"human":false,"style":"equilibrado","av":2},
        {"human":false,"style":"equilibrado","av":3}])");
    EXPECT_EQ(match_of(snap).value("seats", Json()), want);
    EXPECT_EQ(match_of(snap).value("viewer", -1), 0);

    QElapsedTimer clock;
    clock.start();
    bool turn_shot = false;
    const auto decided = [&](const Json& s) {
        return s.value("screen", "") == "end" || !person_step(s).at.is_null();
    };
    while (clock.elapsed() < 150000 && vesko.state() == QProcess::Running) {
        if (!wait_steady(decided, 2000)) continue;
        if (snap.value("screen", "") == "end") break;
        if (!turn_shot && match_of(snap).value("may_act", false)) {
            shot("title_match_turn.png");
            turn_shot = true;
        }
        const Step step = person_step(snap);
        click(step.at);
        ++*step.count;
    }
    if (snap.value("screen", "") != "end" && vesko.state() == QProcess::Running) shot("title_stuck.png");
    ASSERT_EQ(vesko.state(), QProcess::Running) << "the program ended; last snapshot " << snap.dump();
    ASSERT_TRUE(wait_screen("end", 5000, [](const Json& s) { return ready(s, "Título"); }))
        << "stuck after " << clicks << " clicks, " << targets << " targets; last snapshot " << snap.dump();
    EXPECT_EQ(declined, 1);
    EXPECT_TRUE(turn_shot);
    EXPECT_GT(cards + passes, 0);
    const Json end = snap.value("end", Json::object());
    EXPECT_EQ(end.value("rows", 0), 4);
    EXPECT_TRUE(end.value("winner", false)) << snap.dump();
    shot("title_end.png");
    click_button("Título");
    // Back on the home view of a fresh title.
    ASSERT_TRUE(wait_screen("title", 5000, [](const Json& s) {
        return ready(s, "Jugar solo") && !button(s, "Repartir cartas");
    })) << snap.dump();
    shot("title_again.png");
    std::printf("[ title ] %d clicks: %d cards, %d passes, %d targets, %d dialog answers, %lld ms of play\n",
                clicks, cards, passes, targets, answers, static_cast<long long>(clock.elapsed()));

    ASSERT_EQ(vesko.state(), QProcess::Running);
    click_button("Salir");
    ASSERT_TRUE(ended(10000)) << snap.dump();
    EXPECT_EQ(vesko.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesko.exitCode(), 0);
}

}  // namespace
}  // namespace vesko
