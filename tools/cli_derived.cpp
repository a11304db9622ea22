// polyvane-cli cut and isosurface: the viewer's plane cut and isosurface builds, written to a file.
#include "tools/cli_derived.h"

#include <QFileInfo>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "formats/formats.h"
#include "formats/loadresult.h"
#include "model/functionrange.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {

// Writes the text as raw UTF-8 bytes with no newline added, so every caller appends its own line
// end.
void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// Bad command lines exit with status 2, which keeps them apart from status 1 for inputs that fail
// to load, build or save.
int usage(const QString& what) {
    print(stderr, QStringLiteral("polyvane-cli: %1 (see polyvane-cli --help)\n").arg(what));
    return 2;
}

// Prints the message as given and returns status 1, the code for a command that was well formed
// but failed.
int failure(const QString& what) {
    print(stderr, what + QLatin1Char('\n'));
    return 1;
}

// An empty text for the code falls back to the bare number, so code 7 with no text prints "error
// 7".
QString resultText(int code) {
    const char* text = loadResultText(code);
    return *text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(code);
}

// The most isosurface levels one command builds: each level is a zone of its own, and a few
// thousand single-precision levels across one range stop being distinct surfaces anyway.
constexpr int kMaxLevels = 1000;

// Numbers separated by commas. False when a part is empty or not a number: "1,,2" is more
// likely a typing slip than a list of two.
bool parseNumbers(const QString& text, QVector<double>& out) {
    out.clear();
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double x = part.trimmed().toDouble(&ok);
        if (!ok) return false;
        out.append(x);
    }
    return true;
}

// Accepts exactly three numbers, such as "0,0,1". v is written only after the count is checked, so
// a rejected text leaves it as it was.
bool parseVector(const QString& text, double v[3]) {
    QVector<double> numbers;
    if (!parseNumbers(text, numbers) || numbers.size() != 3) return false;
    for (int a = 0; a < 3; ++a) v[a] = numbers[a];
    return true;
}

// The options shared by both commands: IN, OUT and --force; the rest go to `option`, which
// returns false for an unknown option (it may consume the next argument through `value`).
struct Common {
    // in and out are filled only once parsing succeeds. force allows an existing renamed target to
    // be replaced.
    QString in, out;
    bool force = false;
};

// option returns 0 to go on; any other value stops parsing and becomes the command's status. Any
// argument not starting with "--", and every argument after a bare "--", is a path. For example,
// "a.x --force b.y" gives in a.x, out b.y and force set.
template <class Option>
int parseArgs(const QStringList& args, Common& common, Option option) {
    QStringList paths;
    bool optionsDone = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsDone || !arg.startsWith(QLatin1String("--"))) {
            paths << arg;
        } else if (arg == QLatin1String("--")) {
            optionsDone = true;
        } else if (arg == QLatin1String("--force")) {
            common.force = true;
        } else {
            // Taking the next argument moves i past it, so the loop never reads an option's value
            // as a path. At the end of the list it returns false and leaves into unchanged.
            auto value = [&](QString& into) {
                if (i + 1 >= args.size()) return false;
                into = args[++i];
                return true;
            };
            const int r = option(arg, value);
            if (r != 0) return r;
        }
    }
    // More than two or fewer than two paths is a usage error, not a failure.
    if (paths.size() != 2) return usage(QStringLiteral("expected exactly IN and OUT"));
    common.in = paths[0];
    common.out = paths[1];
    return 0;
}

// The writer of OUT's extension, refusing a derived name that would replace an existing file.
const WriterEntry* outputWriter(const Common& c, int& status) {
    // status stays 0 only when a writer is returned; every nullptr return sets it to 1 through
    // failure.
    status = 0;
    const WriterEntry* writer = findWriterByExtension(c.out);
    if (!writer) {
        status = failure(c.out + QStringLiteral(": no writer for this extension"));
        return nullptr;
    }
    // A writer can be listed for an extension yet have no write function, so it is refused by its
    // tag here, before any loading work.
    if (!writer->write) {
        status = failure(
            c.out +
            QStringLiteral(": the %1 writer is not available in this build").arg(QLatin1String(writer->tag)));
        return nullptr;
    }
    // The check applies only when the writer would save under a name other than OUT. When the name
    // is unchanged, an existing OUT is written over without --force.
    const QString target = savedFileName(*writer, c.out);
    if (target != c.out && QFileInfo::exists(target) && !c.force) {
        status = failure(target + QStringLiteral(": would be written instead of ") + c.out +
                         QStringLiteral(" and already exists; use --force to overwrite"));
        return nullptr;
    }
    return writer;
}

// A failed load reports the path, the result text and the model's failure line. After a successful
// load, prepareData is checked only for running out of memory.
int load(ModelClass& model, const QString& path) {
    const int code = loadModelFile(&model, path, ViewConfig());
    if (code != LoadResult::Ok) return failure(failedLoadText(path, resultText(code), model.loadFailureLine));
    // Other codes leave a usable model (a damaged grid is skipped); no memory does not.
    if (model.prepareData() == LoadResult::NoMemory)
        return failure(path + QStringLiteral(": ") + resultText(LoadResult::NoMemory));
    return 0;
}

int save(ModelClass& model, const WriterEntry& writer, const QString& out) {
    // Default save options are used, and the loss warning below is computed with the same options.
    const SaveOptions options;
    const int code = saveModelFile(&model, QLatin1String(writer.filter), out, options);
    // The saved name is derived the same way as in outputWriter, so messages name the file
    // actually written.
    const QString target = savedFileName(writer, out);
    if (code != LoadResult::Ok) return failure(failedSaveText(target, resultText(code)));
    // As in convert: what the format cannot hold is said, and the file still counts as written.
    const QString lost = saveLossWarning(writer, options, model);
    if (!lost.isEmpty()) print(stderr, target + QStringLiteral(": ") + lost + QLatin1Char('\n'));
    // stdout carries only the written file names, one per line; warnings and errors go to stderr.
    print(stdout, target + QLatin1Char('\n'));
    return 0;
}

// Used whenever a build, cut or level list leaves nothing to write.
int noPoints() { return failure(QStringLiteral("There is no points")); }

// Drops the primitives a cut hid, so that writers (which write every primitive) write only
// the kept cells. Returns the number of primitives left.
long long keepShownPrimitives(Mesh& m) {
    // Compaction happens in place: kept never passes p, so moving entries forward never overwrites
    // an entry not yet read. For example, with shown {1,0,1} and 3 vertices each, primitive 2's
    // indices move to slot 1, the index array shrinks to 6 and the count becomes 2. A kind with no
    // shown flags or 0 vertices per primitive is counted whole.
    long long left = 0;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const int count = m.storedCount(kind);
        const int per = verticesOfKind(kind);
        if (m.ShownPrimitives.empty() || m.ShownPrimitives[size_t(kind)].empty() || per == 0) {
            left += count;
            continue;
        }
        const std::vector<unsigned char>& shown = m.ShownPrimitives[size_t(kind)];
        // A negative function count is treated as 0, so no cell values are moved.
        const int fc = std::max(m.CountOfCellFunctions, 0);
        std::vector<int>& prims = m.Primitives[size_t(kind)];
        std::vector<int>* mats = m.Materials.empty() ? nullptr : &m.Materials[size_t(kind)];
        std::vector<double>* cells = m.CellFunctions.empty() ? nullptr : &m.CellFunctions[size_t(kind)];
        std::vector<unsigned char>* selected =
            m.SelectedPrimitives.empty() ? nullptr : &m.SelectedPrimitives[size_t(kind)];
        int kept = 0;
        // Primitives past the end of the shown flags are dropped along with the hidden ones.
        for (int p = 0; p < count && size_t(p) < shown.size(); ++p) {
            if (!shown[size_t(p)]) continue;
            std::copy_n(prims.begin() + long(p) * per, per, prims.begin() + long(kept) * per);
            if (mats && size_t(p) < mats->size()) (*mats)[size_t(kept)] = (*mats)[size_t(p)];
            // Cell values move only when this primitive's whole block of fc values is present.
            if (cells && size_t(p + 1) * size_t(fc) <= cells->size())
                std::copy_n(cells->begin() + long(p) * fc, fc, cells->begin() + long(kept) * fc);
            if (selected && size_t(p) < selected->size()) (*selected)[size_t(kept)] = (*selected)[size_t(p)];
            ++kept;
        }
        prims.resize(size_t(kept) * size_t(per));
        // Only non-empty arrays are cut to size, so per-primitive data a mesh never had stays
        // absent.
        if (mats && !mats->empty()) mats->resize(size_t(kept));
        if (cells && !cells->empty()) cells->resize(size_t(kept) * size_t(fc));
        if (selected && !selected->empty()) selected->resize(size_t(kept));
        m.CountOfPrimitives[size_t(kind)] = kept;
        left += kept;
    }
    // With the flags cleared, every remaining primitive counts as shown.
    m.ShownPrimitives.clear();
    return left;
}

}  // namespace

// The command checks options, resolves the writer before loading, then cuts. Models with grids
// build a separate result model; otherwise the meshes are cut in place and hidden primitives are
// dropped before saving.
int runCut(const QStringList& args) {
    Common common;
    double P[3] = {0, 0, 0}, N[3] = {0, 0, 0};
    bool havePoint = false, haveNormal = false, smooth = false;
    int status = parseArgs(args, common, [&](const QString& arg, auto value) {
        QString text;
        if (arg == QLatin1String("--smooth")) {
            smooth = true;
        } else if (arg == QLatin1String("--point") || arg == QLatin1String("--normal")) {
            const bool point = arg == QLatin1String("--point");
            if (!value(text) || !parseVector(text, point ? P : N))
                return usage(arg + QStringLiteral(" needs three numbers X,Y,Z"));
            (point ? havePoint : haveNormal) = true;
        } else {
            return usage(QStringLiteral("unknown option ") + arg);
        }
        return 0;
    });
    if (status != 0) return status;
    // Only the point is checked here; whether the normal is usable is left to the model's
    // InvalidNormal result.
    if (!havePoint || !haveNormal) return usage(QStringLiteral("cut needs --point and --normal"));
    for (double x : P)
        if (!std::isfinite(x)) return usage(QStringLiteral("--point needs finite numbers"));

    // Resolving the writer before the load means a bad OUT fails without reading IN.
    const WriterEntry* writer = outputWriter(common, status);
    if (!writer) return status;
    ModelClass model;
    if ((status = load(model, common.in)) != 0) return status;

    // --smooth chooses smoothCutGrids over cutGrids. Either way, a code of -1 means the cut
    // produced no points.
    if (!model.grids.isEmpty()) {
        // As in the viewer: a model with grids yields a new model of the cut.
        const DerivedResult built = smooth ? model.smoothCutGrids(P, N) : model.cutGrids(0, P, N);
        if (built.code == ModelClass::InvalidNormal) return usage(QStringLiteral("Invalid normal"));
        if (built.code == -1) return noPoints();
        if (built.code != 0) return failure(common.in + QStringLiteral(": ") + resultText(built.code));
        return save(*built.model, *writer, common.out);
    }
    // Meshes are cut inside the loaded model itself, so the same model is what gets saved.
    const int r = model.cutMeshes(P, N);
    if (r == ModelClass::InvalidNormal) return usage(QStringLiteral("Invalid normal"));
    if (r != 0) return failure(common.in + QStringLiteral(": ") + resultText(r));
    long long left = 0;
    for (Mesh* m : model.meshes) left += keepShownPrimitives(*m);
    // A cut that hides every primitive of every mesh writes nothing and reports no points.
    if (left == 0) return noPoints();
    return save(model, *writer, common.out);
}

// The command takes its levels either as a list or as a count, optionally switches the current
// function by name, then builds a new model of isosurfaces and saves it.
int runIsosurface(const QStringList& args) {
    Common common;
    QVector<double> values;
    int count = 0;
    bool haveValues = false, haveCount = false;
    QString function;
    int status = parseArgs(args, common, [&](const QString& arg, auto value) {
        QString text;
        if (arg == QLatin1String("--values")) {
            // Splitting always yields at least one part, so an accepted list has 1 to kMaxLevels
            // numbers.
            if (!value(text) || !parseNumbers(text, values) || values.size() > kMaxLevels)
                return usage(QStringLiteral("--values needs 1 to %1 numbers V1,V2,...").arg(kMaxLevels));
            haveValues = true;
        } else if (arg == QLatin1String("--count")) {
            bool ok = false;
            // A missing argument leaves ok false, so a missing count and a malformed one give the
            // same message.
            if (value(text)) count = text.toInt(&ok);
            if (!ok || count < 1 || count > kMaxLevels)
                return usage(QStringLiteral("--count needs a whole number from 1 to %1").arg(kMaxLevels));
            haveCount = true;
        } else if (arg == QLatin1String("--function")) {
            if (!value(function)) return usage(QStringLiteral("--function needs a name"));
        } else {
            return usage(QStringLiteral("unknown option ") + arg);
        }
        return 0;
    });
    if (status != 0) return status;
    // Exactly one of the two may be given; both or neither is a usage error.
    if (haveValues == haveCount) return usage(QStringLiteral("isosurface needs either --values or --count"));

    const WriterEntry* writer = outputWriter(common, status);
    if (!writer) return status;
    ModelClass model;
    if ((status = load(model, common.in)) != 0) return status;
    // Without --function, the current function the model has after loading is used.
    if (!function.isNull()) {
        const int f = model.functionNames.indexOf(function);
        if (f < 0)
            return failure(common.in + QStringLiteral(": no vertex function named \"%1\"").arg(function));
        model.currentFunction = f;
    }
    // A model with no vertex functions has nothing to contour.
    if (model.functionNames.isEmpty()) return noPoints();

    std::vector<double> levels;
    if (haveCount) {
        levels = uniformIsoLevels(model, count);
    } else {
        // Values that are not finite, such as "inf" or "nan", are skipped silently. If every value
        // is skipped, levels stays empty and the command reports no points.
        for (double v : values)
            if (std::isfinite(v)) levels.push_back(v);
    }
    if (levels.empty()) return noPoints();

    // Each level becomes its own zone in the built model.
    const DerivedResult built = model.buildIsosurfaces(levels.data(), int(levels.size()));
    if (built.code == -1) return noPoints();
    if (built.code != 0) return failure(common.in + QStringLiteral(": ") + resultText(built.code));
    return save(*built.model, *writer, common.out);
}
