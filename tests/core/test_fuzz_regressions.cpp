// Replays every seed and every kept fuzz finding through the loader and the topology and
// draw-buffer builds. Files are named with their format's extension, so the dispatch picks
// the reader; under the sanitizers a crash, leak of bounds or overflow fails the run.
#include <QDirIterator>

#include "testutil.h"

class FuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data() {
        QTest::addColumn<QString>("path");
        for (const char* folder : {"/fuzz/regressions", "/fuzz/corpus"}) {
            QDirIterator it(QStringLiteral(POLYVANE_SOURCE_DIR) + QLatin1String(folder), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (isModelFile(path)) QTest::newRow(qPrintable(path.section(QLatin1Char('/'), -3))) << path;
            }
        }
    }
    void replay() {
        QFETCH(QString, path);
        ModelClass model;
        const int code = loadModelFile(&model, path, ViewConfig());
        QVERIFY2(code >= 0 && code <= 9, qPrintable(QString::number(code)));
        if (code == 0) {
            QVERIFY(model.zoneCount() > 0);
            if (model.prepareData() == 0) {
                model.drawDataFlag = true;
                model.prepareDataForDraw();
            }
        } else {
            QCOMPARE(model.zoneCount(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(FuzzRegressions)
#include "test_fuzz_regressions.moc"
