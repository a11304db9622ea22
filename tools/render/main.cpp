// polyvane-render: draws model files as the viewer would show them after loading and writes the
// picture to an image file, with no display server. polyvane-cli's render command runs it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/camera.h"
#include "model/colors.h"
#include "model/modelclass.h"
#include "model/modellist.h"
#include "model/startview.h"
#include "model/viewconfig.h"
#include "tools/render/offscreen.h"
#include "view/framerenderer.h"
#include "view/glwidget.h"
#include "view/imagefile.h"
#include "view/light.h"
#include "view/palettetexture.h"
#include "view/zonerenderer.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;  // the viewer's Rotate to X/Y/Z step

// A standard view as the viewer's rotations reach it from the start position (which looks at
// the front, x to the right, y up). A rotation by a turns the model by -a about that axis.
struct StandardView {
    const char* name;
    float x1, y, x2;  // rotateX(x1), then rotateY(y), then rotateX(x2)
};
const StandardView kViews[] = {
    {"front", 0, 0, 0},
    {"back", 0, 2 * kQuarterTurn, 0},
    {"left", 0, -kQuarterTurn, 0},
    {"right", 0, kQuarterTurn, 0},
    {"top", -kQuarterTurn, 0, 0},
    {"bottom", kQuarterTurn, 0, 0},
    // Looking from (1, 1, 1): a half quarter turn about y, then up by the cube diagonal's angle.
    {"iso", 0, kQuarterTurn / 2, -0.61547971f},
};

// The face and edge modes by the names of the viewer's commands, in mode order.
const char* const kFaceModes[] = {"none", "normal", "surface", "hidden", "material", "function"};
const char* const kEdgeModes[] = {"none", "contour", "surface"};

struct Options {
    QStringList inputs;
    QString output;
    int width = 800, height = 600;
    const StandardView* view = &kViews[0];
    int faces = -1;  // -1: as a new model starts, or function with --function
    int edges = 0;
    bool vertices = false;  // vertex dots, for models the view would give them
    bool axes = false;
    QString function;
    QString background;  // empty: the view's default
};

int usageError(const QString& what) {
    std::fprintf(stderr, "polyvane-cli render: %s (see polyvane-cli --help)\n", what.toUtf8().constData());
    return 2;
}

// A file name in the text prints as the bytes the user typed, not with its undecodable bytes
// replaced.
void printError(const QString& text) { std::fprintf(stderr, "%s\n", encodeFileName(text).constData()); }

// A mode by name or number; -1 for neither.
template <size_t N>
int modeNumber(const QString& text, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return int(i);
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 && size_t(n) < N ? n : -1;
}

// Fills `options` from the arguments; returns 0, or the exit status of a usage error.
int parse(const QStringList& args, Options& options) {
    QStringList paths;
    bool optionsDone = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsDone || !arg.startsWith(QLatin1String("--"))) {
            paths.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsDone = true;
            continue;
        }
        if (arg == QLatin1String("--vertices") || arg == QLatin1String("--axes")) {
            (arg == QLatin1String("--axes") ? options.axes : options.vertices) = true;
            continue;
        }
        if (i + 1 >= args.size()) return usageError(arg + QStringLiteral(" needs a value"));
        const QString value = args[++i];
        if (arg == QLatin1String("--size")) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(value);
            options.width = m.hasMatch() ? m.captured(1).toInt() : 0;
            options.height = m.hasMatch() ? m.captured(2).toInt() : 0;
            if (options.width < 1 || options.height < 1 || options.width > 16384 || options.height > 16384)
                return usageError(QStringLiteral("--size takes WxH, each 1 to 16384"));
        } else if (arg == QLatin1String("--view")) {
            options.view = nullptr;
            for (const StandardView& v : kViews)
                if (value == QLatin1String(v.name)) options.view = &v;
            if (!options.view) return usageError(QStringLiteral("unknown view ") + value);
        } else if (arg == QLatin1String("--faces")) {
            options.faces = modeNumber(value, kFaceModes);
            if (options.faces < 0) return usageError(QStringLiteral("unknown faces mode ") + value);
        } else if (arg == QLatin1String("--edges")) {
            options.edges = modeNumber(value, kEdgeModes);
            if (options.edges < 0) return usageError(QStringLiteral("unknown edges mode ") + value);
        } else if (arg == QLatin1String("--function")) {
            options.function = value;
        } else if (arg == QLatin1String("--background")) {
            float rgb[3];
            if (!parseColor(value, rgb)) return usageError(QStringLiteral("--background takes #RRGGBB"));
            options.background = value;
        } else {
            return usageError(QStringLiteral("unknown option ") + arg);
        }
    }
    if (paths.size() < 2) return usageError(QStringLiteral("render needs at least one IN and OUT"));
    options.output = paths.takeLast();
    options.inputs = paths;
    if (!imageFormatBySuffix(QFileInfo(options.output).suffix()))
        return usageError(QStringLiteral("OUT must end in .png, .jpg, .jpeg, .bmp, .svg, .pdf or .ps"));
    if (!options.function.isEmpty() && options.faces < 0) options.faces = 5;
    return 0;
}

QString resultText(int code) {
    const char* text = loadResultText(code);
    return *text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(code);
}

// The function's index in the model's names for its function location; -1 when absent.
int functionIndex(const ModelClass& m, const QString& name) {
    return (m.functionLocation == 2 ? m.cellFunctionNames : m.functionNames).indexOf(name);
}

// Loads `path` and prepares it the way the viewer's load does before anything is drawn, with
// the view modes chosen; needs no GL context. Returns the reader's code.
int loadModel(std::unique_ptr<ModelClass>& model, ZoneRenderer& zones, const ViewConfig& config,
              const QString& path, const Options& options) {
    model.reset(new ModelClass);
    const int result = loadModelFile(model.get(), path, config);
    if (result != LoadResult::Ok) {
        printError(failedLoadText(path, resultText(result), model->loadFailureLine));
        return result;
    }
    model->drawAllPoints = config.drawAllPoints;
    model->setEdgesMode(options.edges);
    model->view.ShowAxes = options.axes ? 1 : 0;
    model->listBase = zones.allocateLists(model->zoneCount());
    model->prepareData();
    const long long dots = GLWidget::kMaxStartVertexDots;
    model->setViewVertices(options.vertices && drawnPointCount(*model, dots) <= dots);
    return LoadResult::Ok;
}

// The rest of the viewer's load: placed, added to the list and given its draw buffers and
// lists, in the current context.
void addLoaded(ModelListClass& list, std::unique_ptr<ModelClass> model, const ViewConfig& config,
               const Options& options) {
    Camera::placeLoaded(*model, list, config);
    ModelClass* m = model.release();
    list.append(m);
    for (int i = 1; i < list.count(); ++i) list.at(i)->applyColors(config);
    m->ijkNumbers[0] = m->ijkNumbers[1] = m->ijkNumbers[2] = -1;
    m->clipPlane->buildPlanePolygon(m->boxMin, m->boxMax);
    m->clipPlane->transform.copyFrom(*m->transform);
    if (options.faces >= 0) m->setFacesMode(options.faces);
    if (!options.function.isEmpty()) m->currentFunction = std::max(functionIndex(*m, options.function), 0);
    if (options.faces == 4) m->refreshMaterials();
    m->drawDataFlag = true;
    m->prepareDataForDraw();
    list.setCurrent(list.count() - 1);
}

// Why the image cannot be written to `path`, or empty when it looks writable: a folder cannot
// be replaced by an image, and a folder that is missing or closed to us, or a file made
// read-only, will not take it later either. The write itself has the last word.
QString outputProblem(const QString& path) {
    const QByteArray native = encodeFileName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return QStringLiteral("it is a folder");
        if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    const int slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

void cannotWrite(const QString& path, const QString& why) {
    printError(path + QStringLiteral(": cannot write the image") +
               (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
}

// The picture is in its file: freeing a million-element model, its draw arrays and the GL
// context would only cost time, so the process ends without tearing them down.
[[noreturn]] void finishNow(int status) {
    std::fflush(nullptr);
    _exit(status);
}

int render(const Options& options) {
    const ImageFileFormat& format = *imageFormatBySuffix(QFileInfo(options.output).suffix());
    // Refused before any work.
    const QString problem = outputProblem(options.output);
    if (!problem.isEmpty()) {
        cannotWrite(options.output, problem);
        return 1;
    }

    // The GL driver loads while the files load: each is a good part of the time on its own.
    OffscreenContext context;
    QString error;
    bool contextMade = false;
    std::thread maker([&] {
        contextMade = context.create(options.width, options.height, &error);
        context.release();
    });
    struct Joiner {
        std::thread& thread;
        ~Joiner() {
            if (thread.joinable()) thread.join();
        }
    } joiner{maker};

    ViewConfig config;
    if (!options.background.isEmpty()) config.background = options.background;
    ZoneRenderer zones(config, [] { return true; });
    std::vector<std::unique_ptr<ModelClass>> loaded(size_t(options.inputs.size()));
    for (int i = 0; i < options.inputs.size(); ++i)
        if (loadModel(loaded[size_t(i)], zones, config, options.inputs[i], options) != LoadResult::Ok)
            return 1;
    maker.join();
    if (!contextMade || !context.makeCurrent(&error)) {
        printError(QStringLiteral("polyvane-cli render: ") + error);
        return 1;
    }

    float background[4] = {0, 0, 0, 1};
    parseColor(config.background, background);
    FrameRenderer frame(zones, config);
    frame.initialize(background);
    Light light;
    light.createPresets();
    Palette palette;
    buildPalette(palette);
    FrameRenderer::Scene scene;
    scene.background = background;
    scene.light = &light;
    scene.paletteTexture = uploadPaletteTexture(palette);

    // Declared after the context, so the models' lists go while it is still current.
    ModelListClass list;
    list.setListCompiler(&zones);
    for (auto& model : loaded) addLoaded(list, std::move(model), config, options);
    if (!options.function.isEmpty()) {
        for (int i = 1; i < list.count(); ++i)
            if (functionIndex(*list.at(i), options.function) < 0) {
                const ModelClass& m = *list.at(i);
                const QStringList names = m.functionLocation == 2 ? m.cellFunctionNames : m.functionNames;
                return usageError(
                    QStringLiteral("%1 has no function %2 (%3)")
                        .arg(options.inputs[i - 1], options.function,
                             names.isEmpty() ? QStringLiteral("it has none")
                                             : QStringLiteral("it has ") + names.join(QLatin1String(", "))));
            }
    }
    for (int i = 1; i < list.count(); ++i) {
        ModelTransform& t = *list.at(i)->transform;
        if (options.view->x1 != 0) t.rotateX(options.view->x1);
        if (options.view->y != 0) t.rotateY(options.view->y);
        if (options.view->x2 != 0) t.rotateX(options.view->x2);
        t.updateUnscaled();
    }

    Camera camera;
    camera.setViewport(options.width, options.height, list.root()->radius());
    camera.applyTo(list);
    int viewport[4];
    frame.applyProjection(camera, viewport);
    // The picture is made in memory and written under the name's own bytes (which a QFile
    // would respell when they are not UTF-8).
    QByteArray bytes;
    bool written = false;
    if (format.rasterFormat) {
        frame.setTextSink(drawTextPixels);
        frame.draw(list, scene);
        QBuffer buffer(&bytes);
        written = buffer.open(QIODevice::WriteOnly) && writeRasterImage(buffer, context.read(), format);
    } else {
        // gl2ps writes to a file of its own.
        frame.setTextSink(drawTextVector);
        const QByteArray title = list.current()->name.toUtf8();
        QTemporaryFile vector;
        written = vector.open() && writeVectorImage(vector, format, title, config.isBSPenable,
                                                    [&] { frame.draw(list, scene); });
        QFile back(vector.fileName());
        written = written && back.open(QIODevice::ReadOnly);
        if (written) bytes = back.readAll();
    }
    if (!written ||
        writeWholeFile(options.output, std::string(bytes.constData(), size_t(bytes.size()))) != 0) {
        cannotWrite(options.output, QString());
        return 1;
    }
    finishNow(0);
}

}  // namespace

// Qt's warnings (a runtime folder it had to pick, a font it replaced) are for developers; the
// user gets this program's own messages.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietMessages);
    // Fonts for the labels need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(decodeFileName(argv[i]));
    try {
        Options options;
        if (const int status = parse(args, options)) return status;
        return render(options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    printError(QString::fromUtf8(loadResultText(LoadResult::NoMemory)));
    return 1;
}
