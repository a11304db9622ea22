// Shared helpers of the headless tests: inline fixtures, temporary files and the
// write-then-read round trip that every writer's tests use.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "formats/formats.h"
#include "model/listcompiler.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace testutil {

// Writes `text` as `name` inside `dir` and returns the path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(text);
    return path;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef POLYVANE_CLI
// polyvane-cli as a user runs it: its exit code (-1 when it crashed or hung) and both outputs.
struct CliRun {
    int code;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(POLYVANE_CLI), args);
    if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
#endif

// Loads `text` as a file called `name` through the dispatch; returns the result code.
inline int loadText(ModelClass& model, const QString& name, const QByteArray& text,
                    const ViewConfig& config = ViewConfig()) {
    QTemporaryDir dir;
    return loadModelFile(&model, writeFile(dir, name, text), config);
}

// Saves `model` with the writer whose tag is in `filter` under `name` in a temporary folder,
// then reads the file actually written back into `back`. Returns the save code, or the load
// code when the save succeeded; `written` receives the written bytes.
inline int roundTrip(ModelClass& model, const QString& filter, const QString& name, ModelClass& back,
                     QByteArray* written = nullptr, const SaveOptions& options = SaveOptions()) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath(name);
    const int saved = saveModelFile(&model, filter, chosen, options);
    if (saved != 0) return saved;
    const WriterEntry* writer = findWriterByTag(filter);
    const QString path = savedFileName(*writer, chosen);
    if (written) *written = readFile(path);
    return loadModelFile(&back, path, ViewConfig());
}

// A mesh zone filled from inline data: 3 coordinates per vertex, primitives of one kind.
inline Mesh* makeMesh(const std::vector<double>& vertices, int kind, const std::vector<int>& indices,
                      const std::vector<int>& materials = {}) {
    auto* m = new Mesh;
    m->CountOfVertices = int(vertices.size() / 3);
    m->Vertices = vertices;
    const int per = verticesOfKind(kind);
    m->CountOfPrimitives[size_t(kind)] = per ? int(indices.size()) / per : 0;
    m->Primitives[size_t(kind)] = indices;
    if (!materials.empty()) {
        m->Materials.assign(KIND_COUNT, {});
        m->Materials[size_t(kind)] = materials;
    }
    return m;
}

// A grid of I x J x K vertices at integer coordinates.
// A list compiler that only reports what it is handed.
struct RecordingCompiler : ListCompiler {
    std::function<void(ModelClass&, Zone&, const double* points, int count)> onCompile;
    void compile(ModelClass& m, Zone& z, const double* points, int count) override {
        if (onCompile) onCompile(m, z, points, count);
    }
    void deleteLists(unsigned int, int) override {}
};

inline Grid* makeGrid(int I, int J, int K) {
    auto* g = new Grid;
    g->SizeI = I;
    g->SizeJ = J;
    g->SizeK = K;
    g->CountOfVertices = I * J * K;
    g->Vertices.reserve(size_t(g->CountOfVertices) * 3);
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < J; ++j)
            for (int i = 0; i < I; ++i) {
                g->Vertices.push_back(i);
                g->Vertices.push_back(j);
                g->Vertices.push_back(k);
            }
    return g;
}

}  // namespace testutil
