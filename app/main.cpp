#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/logrules.h"
#include "app/mainwindow.h"
#include "app/settings.h"
#include "formats/textio.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installQuietLogging();
    const QString settingsPath = defaultSettingsPath();
    const int language = readLanguage(settingsPath);
    initPolyvaneResources();

    QTranslator qtTranslator, appTranslator;
    if (language == 1) {
        // A translation that fails to load leaves the English texts; nothing to report.
        if (qtTranslator.load(QStringLiteral("qt_ru"),
                              QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&qtTranslator);
        if (appTranslator.load(QStringLiteral(":/ru_translate"))) app.installTranslator(&appTranslator);
    }
    QApplication::setApplicationName(QStringLiteral("Polyvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.10"));

    // The first file to open is read while the window is built.
    // From argv (which QApplication has cleared of its own options) rather than arguments(), so
    // a file name that is not valid UTF-8 keeps its bytes and still opens.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << decodeFileName(QByteArray(argv[i]));
    if (args.size() > 1) prefetchModel(settingsPath, args.last());

    auto* window = new Polyvane(settingsPath);
    window->show();
    window->readSettings(args.size() <= 1);
    for (int i = args.size() - 1; i >= 1; --i) window->loadFile(args[i]);

    const int result = app.exec();
    delete window;  // before the translators it may still use
    return result;
}
