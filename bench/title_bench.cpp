// Start-up time of the client: starts the real `vesko` N times, each with a
// fresh user folder, and measures from the moment the process is started to
// the line the program prints once the first frame showing the title has been
// painted (VESKO_FIRST_FRAME). Prints the minimum, median and worst of the
// whole wait and of the program's own figure (from its start to that frame).
//   xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 title_bench [runs=10]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Figures {
    double min, median, worst;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void print(const char* what, const Figures& f) {
    std::printf("%-40s min %7.1f ms   median %7.1f ms   worst %7.1f ms\n", what, f.min, f.median, f.worst);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QRegularExpression line(QStringLiteral("^first frame: (\\S+) (\\d+) ms"),
                                  QRegularExpression::MultilineOption);
    std::vector<double> total, inside;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir user;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VESKO_USER_DIR"), user.path());
        env.insert(QStringLiteral("VESKO_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(VESKO_EXE), {});
        QByteArray out;
        QRegularExpressionMatch m;
        while (!(m = line.match(QString::fromUtf8(out))).hasMatch() && t.elapsed() < 30000) {
            if (!p.waitForReadyRead(30000 - int(t.elapsed()))) break;
            out += p.readAllStandardOutput();
        }
        const double waited = t.nsecsElapsed() / 1e6;
        p.waitForFinished(10000);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "run %d: no first frame (exit %d)\n%s\n", i, p.exitCode(),
                         p.readAllStandardError().constData());
            return 1;
        }
        if (m.captured(1) != QLatin1String("title"))
            std::fprintf(stderr, "run %d: the first screen is \"%s\"\n", i, qPrintable(m.captured(1)));
        total.push_back(waited);
        inside.push_back(m.captured(2).toDouble());
    }
    std::printf("%d runs, each from a fresh user folder\n", runs);
    print("process start to first title frame", figures(total));
    print("  of which inside the program", figures(inside));
    return 0;
}
