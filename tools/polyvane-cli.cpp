// polyvane-cli: the model information report of any model file, and conversion between
// formats, without a display.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"
#include "tools/cli_derived.h"

namespace {

// The usage text; %1 stands for the extensions convert writes, taken from the writer table.
const char kUsage[] =
    "Usage: polyvane-cli info [--timing] FILE...\n"
    "       polyvane-cli convert [--binary] [--compress] [--force] IN OUT\n"
    "       polyvane-cli cut IN OUT --point X,Y,Z --normal X,Y,Z [--smooth] [--force]\n"
    "       polyvane-cli isosurface IN OUT (--values V1,V2,... | --count N) [--function NAME] [--force]\n"
    "       polyvane-cli render IN... OUT [--size WxH] [--view VIEW] [--faces MODE] [--edges MODE]\n"
    "                    [--function NAME] [--background #RRGGBB] [--vertices] [--axes]\n"
    "       polyvane-cli --help\n"
    "\n"
    "info     Load each model file and print its information report, its vertex and cell\n"
    "         function names and its grid sizes. --timing prints the time of each phase\n"
    "         (load, topology, draw buffers, report) to standard error.\n"
    "convert  Load IN and write it in the format of OUT's extension\n"
    "         (%1); prints the path written.\n"
    "         --binary writes binary STL; --compress zlib-compresses the arrays of a .vtu.\n"
    "         A writer that derives its own file name will not\n"
    "         overwrite an existing file of that name unless --force is given.\n"
    "cut      Cut IN by the plane through --point with --normal and write the result like\n"
    "         convert. Meshes keep the cells on the normal's side (every vertex with\n"
    "         distance >= 0); grids keep the cells behind the plane, or with --smooth give\n"
    "         the section surface through the grid.\n"
    "isosurface  Isosurfaces of a grid function (--function, else the first) at the listed\n"
    "         values or at N evenly spaced values (at most 1000 either way), written like\n"
    "         convert.\n"
    "render   Draw the models of the files IN as the viewer shows them after loading\n"
    "         them (fitted and centred, default colours) and write the picture to OUT:\n"
    "         .png, .jpg, .bmp, or .svg, .pdf, .ps as vector graphics. Needs no display.\n"
    "         --size    image size in pixels (default 800x600)\n"
    "         --view    front (default), back, left, right, top, bottom or iso\n"
    "         --faces   none, normal (default), surface, hidden, material or function,\n"
    "                   or the mode's number 0-5\n"
    "         --edges   none (default), contour or surface, or 0-2\n"
    "         --function  colour the faces by this vertex or cell function\n"
    "         --background  the background colour (default #D0D0D0)\n"
    "         --vertices  vertex dots, on models of up to 100000 drawn points\n"
    "         --axes    the axes with their ticks and labels\n"
    "\n"
    "Exit status: 0 success, 1 a file failed to load or write or memory ran out, 2 usage error.\n";

int usageError(const char* what) {
    std::fprintf(stderr, "polyvane-cli: %s (see polyvane-cli --help)\n", what);
    return 2;
}

void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

void printUsage() {
    int count = 0;
    const WriterEntry* writers = writerTable(&count);
    QStringList extensions;
    for (int i = 0; i < count; ++i) extensions << QLatin1String(writers[i].extension);
    print(stdout, QString::fromLatin1(kUsage).arg(extensions.join(QLatin1Char(' '))));
}

// The loader's message; codes without one still say which code failed.
QString resultText(int code) {
    const char* text = loadResultText(code);
    return *text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(code);
}

bool isOption(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

int info(const QStringList& files, bool timing) {
    const ViewConfig config;
    int status = 0;
    for (const QString& path : files) {
        QElapsedTimer clock;
        clock.start();
        ModelClass model;
        const int code = loadModelFile(&model, path, config);
        const qint64 load = clock.nsecsElapsed();
        if (code != LoadResult::Ok) {
            print(stderr, failedLoadText(path, resultText(code), model.loadFailureLine) + QLatin1Char('\n'));
            status = 1;
            continue;
        }
        // As after a load in the viewer: its result does not stop the report, unless memory ran
        // out and the report would describe half a model.
        int prepared = model.prepareData();
        const qint64 topology = clock.nsecsElapsed();
        // Nothing is drawn: the report counts edge and view points from the surface faces, so
        // a file of a million tiny zones does not build face buffers for each.
        model.prepareReport();
        const qint64 buffers = clock.nsecsElapsed();
        const QString statistics =
            prepared == LoadResult::NoMemory ? QString() : modelStatistics(model, &prepared);
        if (prepared == LoadResult::NoMemory) {
            print(stderr, path + QStringLiteral(": ") + resultText(LoadResult::NoMemory) + QLatin1Char('\n'));
            status = 1;
            continue;
        }

        QString out = ModelClass::tr("Model: %1").arg(model.displayName()) + QLatin1Char('\n');
        out += statistics + QLatin1Char('\n');
        for (int k = 0; k < model.functionNames.size(); ++k)
            out += QStringLiteral("Vertex function #%1 = \"%2\"\n").arg(k).arg(model.functionNames[k]);
        for (int k = 0; k < model.cellFunctionNames.size(); ++k)
            out += QStringLiteral("Cell function #%1 = \"%2\"\n").arg(k).arg(model.cellFunctionNames[k]);
        for (int g = 0; g < model.grids.size(); ++g) {
            const Grid& grid = *model.grids[g];
            out += QStringLiteral("Grid #%1 = %2 %3 %4\n")
                       .arg(g)
                       .arg(grid.SizeI)
                       .arg(grid.SizeJ)
                       .arg(grid.SizeK);
        }
        out += QLatin1Char('\n');
        print(stdout, out);
        const qint64 report = clock.nsecsElapsed();

        if (timing) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: load %.4f s, topology %.4f s, draw buffers %.4f s, report %.4f s\n",
                         path.toUtf8().constData(), load * 1e-9, (topology - load) * 1e-9,
                         (buffers - topology) * 1e-9, (report - buffers) * 1e-9);
        }
    }
    return status;
}

int convert(const QString& in, const QString& out, bool binary, bool compress, bool force) {
    const WriterEntry* writer = findWriterByExtension(out);
    if (!writer) {
        print(stderr, out + QStringLiteral(": no writer for this extension\n"));
        return 1;
    }
    if (!writer->write) {
        print(stderr, out + QStringLiteral(": the %1 writer is not available in this build\n")
                                .arg(QLatin1String(writer->tag)));
        return 1;
    }
    const QString target = savedFileName(*writer, out);
    if (target != out && QFileInfo::exists(target) && !force) {
        print(stderr, target + QStringLiteral(": would be written instead of ") + out +
                          QStringLiteral(" and already exists; use --force to overwrite\n"));
        return 1;
    }
    ModelClass model;
    int code = loadModelFile(&model, in, ViewConfig());
    if (code != LoadResult::Ok) {
        print(stderr, failedLoadText(in, resultText(code), model.loadFailureLine) + QLatin1Char('\n'));
        return 1;
    }
    SaveOptions options;
    options.binary = binary;
    options.compress = compress;
    code = writer->write(&model, out, options);
    if (code != LoadResult::Ok) {
        print(stderr, failedSaveText(target, resultText(code)) + QLatin1Char('\n'));
        return 1;
    }
    // What the format cannot hold is reported, not fatal: the file is what the user asked for.
    const QString lost = saveLossWarning(*writer, options, model);
    if (!lost.isEmpty()) print(stderr, target + QStringLiteral(": ") + lost + QLatin1Char('\n'));
    print(stdout, target + QLatin1Char('\n'));
    return 0;
}

// The environment of the companion: the process holds a million-element model and its draw
// arrays only for one picture, and with glibc's transparent huge pages those arrays fault in
// 2 MB pages instead of 4 kB ones (for a million triangles, a tenth of the page faults).
// A setting of the user's own for the same tunable wins.
std::vector<std::string> renderEnvironment() {
    std::vector<std::string> env;
    bool tunables = false;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (entry.compare(0, 15, "GLIBC_TUNABLES=") == 0) {
            tunables = true;
            if (entry.find("glibc.malloc.hugetlb") == std::string::npos)
                entry += entry.size() > 15 ? ":glibc.malloc.hugetlb=1" : "glibc.malloc.hugetlb=1";
        }
        env.push_back(std::move(entry));
    }
    if (!tunables) env.emplace_back("GLIBC_TUNABLES=glibc.malloc.hugetlb=1");
    return env;
}

// The companion's path beside this program, as the bytes the system spells it with (an
// install folder whose name is not UTF-8 included).
QByteArray renderProgram() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    QByteArray self = n > 0 && n < ssize_t(sizeof buf) ? QByteArray(buf, int(n)) : QByteArray();
    if (self.isEmpty() || !self.contains('/')) self = encodeFileName(QCoreApplication::applicationFilePath());
    return self.left(self.lastIndexOf('/') + 1) + "polyvane-render";
}

// Drawing needs OpenGL, which this program does not link: a companion program beside it does
// the work, with the same output and exit status. Its arguments are this program's own bytes,
// passed on untouched: a round trip through QString would respell a file name that is not
// valid UTF-8.
int render(int argc, char** argv) {
    const QByteArray program = renderProgram();
    std::vector<char*> args{const_cast<char*>(program.constData())};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    std::vector<std::string> env = renderEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    std::fflush(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.constData(), nullptr, nullptr, args.data(), envp.data());
    if (error != 0) {
        print(stderr, QStringLiteral("polyvane-cli render: cannot run %1 (%2); it is built with the viewer\n")
                          .arg(decodeFileName(program), QString::fromLocal8Bit(std::strerror(error))));
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            status = -1;
            break;
        }
    if (status == -1 || !WIFEXITED(status)) {
        print(stderr,
              QStringLiteral("polyvane-cli render: %1 stopped abnormally\n").arg(decodeFileName(program)));
        return 1;
    }
    return WEXITSTATUS(status);
}

int run(int argc, char** argv) {
    if (argc < 2) return usageError("missing command");
    const char* command = argv[1];
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        printUsage();
        return 0;
    }

    if (std::strcmp(command, "render") == 0) {
        for (int i = 2; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0) {
                printUsage();
                return 0;
            }
        return render(argc, argv);
    }

    if (std::strcmp(command, "cut") == 0 || std::strcmp(command, "isosurface") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0) {
                printUsage();
                return 0;
            }
            args.append(decodeFileName(argv[i]));
        }
        return std::strcmp(command, "cut") == 0 ? runCut(args) : runIsosurface(args);
    }

    bool timing = false, binary = false, compress = false, force = false;
    const bool isInfo = std::strcmp(command, "info") == 0;
    const bool isConvert = std::strcmp(command, "convert") == 0;
    if (!isInfo && !isConvert) return usageError("unknown command");
    QStringList paths;
    bool optionsDone = false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsDone && std::strcmp(arg, "--") == 0) {
            optionsDone = true;
        } else if (!optionsDone && std::strcmp(arg, "--help") == 0) {
            printUsage();
            return 0;
        } else if (!optionsDone && isInfo && std::strcmp(arg, "--timing") == 0) {
            timing = true;
        } else if (!optionsDone && isConvert && std::strcmp(arg, "--binary") == 0) {
            binary = true;
        } else if (!optionsDone && isConvert && std::strcmp(arg, "--compress") == 0) {
            compress = true;
        } else if (!optionsDone && isConvert && std::strcmp(arg, "--force") == 0) {
            force = true;
        } else if (!optionsDone && isOption(arg)) {
            return usageError("unknown option");
        } else {
            paths.append(decodeFileName(arg));
        }
    }
    if (isInfo) {
        if (paths.isEmpty()) return usageError("info needs at least one file");
        return info(paths, timing);
    }
    if (paths.size() != 2) return usageError("convert needs exactly IN and OUT");
    return convert(paths[0], paths[1], binary, compress, force);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The readers' diagnostic lines are for developers; QT_LOGGING_RULES brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The operations catch their own allocation failures; this is for whatever lies between
    // them (argument lists, reports), which must not end the process with an abort either.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::fprintf(stderr, "%s\n", loadResultText(LoadResult::NoMemory));
    return 1;
}
