// Pictures of the view: supersampled raster files, gl2ps vector files, the save command with
// its dialog, failures that leave no file, and printing to a PDF file.
#include <QAction>
#include <QImageReader>
#include <QPrinter>
#include <QXmlStreamReader>
#include <QtTest>

#include "guitestutil.h"
#include "model/modelclass.h"

using guitest::Fixture;

namespace {

// A square filling the middle of the view, front faces towards the viewer.
const QByteArray kSquare = "OFF\n4 2 0\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n3 0 1 2\n3 0 2 3\n";

bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A window showing the square on a known background, faces only.
void showSquare(Fixture& fx) {
    GLWidget* view = fx.window->view();
    view->config().background = QStringLiteral("#FF8000");
    view->applyViewConfig();
    QVERIFY(fx.window->loadFile(fx.file(QStringLiteral("sq.off"), kSquare)));
    ModelClass* m = fx.list().current();
    m->view.ShowAxes = 0;
    m->view.ViewVertices = 0;
    view->updateGL();
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initPolyvaneResources(); }

    // q times the view's size, the background at a corner, the model at the centre; the
    // format follows the ending whatever its case, else the chosen filter.
    void raster_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png"
                             << ""
                             << "a.png" << QByteArray("png");
        QTest::newRow("upper-case jpg") << "b.JPG"
                                        << ""
                                        << "b.JPG" << QByteArray("jpeg");
        QTest::newRow("no ending, BMP chosen") << "c"
                                               << "BMP(*.bmp)"
                                               << "c.bmp" << QByteArray("bmp");
    }
    void raster() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        Fixture fx;
        showSquare(fx);
        GLWidget* view = fx.window->view();
        view->config().printingQuality = 2;
        QString error;
        const QString path = view->saveImage(fx.dir.filePath(name), filter, &error);
        QCOMPARE(path, fx.dir.filePath(written));
        QVERIFY(error.isEmpty());
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QCOMPARE(image.size(), view->size() * 2);
        QVERIFY2(near(image.pixelColor(3, 3), QColor(255, 128, 0)),
                 qPrintable(image.pixelColor(3, 3).name()));
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(!near(centre, QColor(255, 128, 0)), qPrintable(centre.name()));
        // The window kept its size.
        QCOMPARE(view->grabFrameBuffer().size(), view->size());
    }

    void vector_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("svg") << "v.svg" << QByteArray("<?xml");
        QTest::newRow("pdf") << "v.pdf" << QByteArray("%PDF");
        QTest::newRow("ps") << "v.PS" << QByteArray("%!PS");
    }
    void vector() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        Fixture fx;
        showSquare(fx);
        QString error;
        const QString path = fx.window->view()->saveImage(fx.dir.filePath(name), QString(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QByteArray bytes = guitest::readFile(path);
        QVERIFY2(bytes.startsWith(magic), bytes.left(16).constData());
        if (magic == "<?xml") {
            QXmlStreamReader xml(bytes);
            int polygons = 0;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement &&
                    xml.name() == QLatin1String("polygon"))
                    ++polygons;
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            QVERIFY(polygons >= 2);  // the two triangles of the square
            QVERIFY(bytes.contains("Polyvane"));
        } else {
            QVERIFY(bytes.size() > 500);
        }
    }

    // A file that cannot be written: a message naming it, and nothing left behind.
    void unwritable() {
        Fixture fx;
        showSquare(fx);
        QString error;
        const QString target = fx.dir.filePath(QStringLiteral("no/such/folder/x.png"));
        QVERIFY(fx.window->view()->saveImage(target, QString(), &error).isEmpty());
        QVERIFY2(error.contains(target), qPrintable(error));
        QVERIFY(!QFile::exists(target));
    }

    // The menu command: the dialog's filter, a cancel that writes nothing, a failure in a box.
    void saveAsImageCommand() {
        Fixture fx;
        showSquare(fx);
        QAction* save = fx.window->action(ActionId::SaveAsImage);
        QVERIFY(save->isEnabled());
        save->trigger();  // cancelled
        QCOMPARE(
            fx.dialogs.saveFilters.last(),
            QStringLiteral("JPG(*.jpg *.jpeg);;PNG(*.png);;BMP(*.bmp);;SVG(*.svg);;PDF(*.pdf);;PS(*.ps);;"));
        QCOMPARE(QDir(fx.dir.path()).entryList({"*.png", "*.jpg", "*.svg"}, QDir::Files), QStringList());
        fx.dialogs.saveAnswers << fx.dir.filePath(QStringLiteral("shot"));
        fx.dialogs.imageFilterAnswers << QStringLiteral("PNG(*.png)");
        save->trigger();
        QVERIFY(QFile::exists(fx.dir.filePath(QStringLiteral("shot.png"))));
        QVERIFY(fx.dialogs.shown.isEmpty());
        fx.dialogs.saveAnswers << fx.dir.filePath(QStringLiteral("gone/shot.png"));
        save->trigger();
        QCOMPARE(fx.dialogs.shown.size(), 1);
        QCOMPARE(fx.dialogs.shown[0].kind, ShellDialogs::Kind::Warning);
        QVERIFY(fx.dialogs.shown[0].hasParent);
        QVERIFY(fx.dialogs.shown[0].text.contains(QStringLiteral("gone/shot.png")));
    }

    void printToPdf() {
        Fixture fx;
        showSquare(fx);
        QVERIFY(fx.window->action(ActionId::Print)->isEnabled());
        const QString path = fx.dir.filePath(QStringLiteral("print.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        fx.window->view()->config().printingQuality = 1;
        fx.list().current()->view.ShowAxes = 1;  // axis labels are drawn into the offscreen frame
        fx.window->view()->printGLprint(&printer);
        const QByteArray pdf = guitest::readFile(path);
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
        QVERIFY(pdf.contains("/Subtype /Image"));
    }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
