// The real `vesko` started from a fresh user folder (with `ui_cfg` as its
// preferences when given) until it has saved its first frames to `shot` in the
// build's shots folder and quit.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace vesko::testing {

inline const QString SHOTS = QStringLiteral(VESKO_SHOT_DIR);

inline QImage client_shot(const QByteArray& ui_cfg, const QString& shot) {
    QTemporaryDir user;
    if (!ui_cfg.isEmpty()) {
        QFile f(QDir(user.path()).filePath("ui.cfg"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ui_cfg);
    }
    QDir().mkpath(SHOTS);
    const QString path = QDir(SHOTS).filePath(shot);
    QFile::remove(path);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESKO_USER_DIR", user.path());
    env.insert("VESKO_SCREENSHOT", path);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VESKO_EXE), {});
    EXPECT_TRUE(p.waitForFinished(30000)) << shot.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QImage(path);
}

}  // namespace vesko::testing
