// The viewer's terminal output: quiet by default, debug lines only when QT_LOGGING_RULES asks.
#include <QProcess>
#include <QtTest>

#include "app/logrules.h"

namespace {
// When this variable is set, main logs two lines and exits instead of running the tests.
const char* kProbe = "POLYVANE_LOG_PROBE";

// Runs this program as a probe that logs one debug and one warning line; returns its stderr.
QString probeOutput(const QString& loggingRules) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbe), QStringLiteral("1"));
    // An inherited QT_LOGGING_RULES is removed so the default row really runs without rules.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!loggingRules.isEmpty()) env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // A hung or failing child yields a text without "probe warning", so the check below fails and
    // prints it.
    if (!child.waitForFinished(30000) || child.exitCode() != 0) return QStringLiteral("probe failed");
    return QString::fromLocal8Bit(child.readAllStandardError());
}
}  // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void debugOnlyOnRequest_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("debugShown");
        QTest::newRow("default") << QString() << false;
        QTest::newRow("debug asked for") << QStringLiteral("*.debug=true") << true;
        // Rules for another category must not turn on debug lines in the default category.
        QTest::newRow("other rules") << QStringLiteral("qt.widgets.debug=true") << false;
    }
    void debugOnlyOnRequest() {
        QFETCH(QString, rules);
        const QString out = probeOutput(rules);
        QVERIFY2(out.contains(QStringLiteral("probe warning")), qPrintable(out));
        QTEST(out.contains(QStringLiteral("probe debug")), "debugShown");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kProbe)) {
        // Installed before both messages so they pass through the filter the tests judge.
        installQuietLogging();
        qDebug("probe debug");
        qWarning("probe warning");
        return 0;
    }
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_logging.moc"
