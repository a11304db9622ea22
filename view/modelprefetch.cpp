/*
 * Keeps at most one background model read in a static slot. start discards any earlier read,
 * creates the model on the calling thread and runs the file read and preparation with std::async.
 * take waits for the worker to finish, then hands the model over only when the path matches.
 */
#include "view/modelprefetch.h"

#include <future>
#include <memory>

#include "formats/formats.h"
#include "formats/textio.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"

namespace {
struct Pending {
    QString path;
    std::unique_ptr<ModelClass> model;
    std::future<int> result;
};
Pending& pending() {
    static Pending p;
    return p;
}
}  // namespace

void ModelPrefetch::start(const QString& path, const ViewConfig& config) {
    int ignored;
    delete take(QString(), &ignored);
    Pending& p = pending();
    p.path = path;
    p.model = std::make_unique<ModelClass>();
    ModelClass* model = p.model.get();
    try {
        p.result = std::async(std::launch::async, [model, path, config] {
            int r = loadModelFile(model, path, config);
            if (r == 0) {
                // Nothing may escape the worker: the GUI thread would get it from the future.
                static const int noLine = 0;
                r = guardedRun("ModelPrefetch", noLine, [model] {
                    model->prepareData();
                    model->buildMeshDrawBuffers();
                });
            }
            return r;
        });
    } catch (const std::system_error&) {
        // std::async throws when no thread can start. With no model left, take returns null.
        p.model.reset();  // no thread: the file is read the usual way
    }
}

ModelClass* ModelPrefetch::take(const QString& path, int* result) {
    Pending& p = pending();
    if (!p.model) return nullptr;
    *result = p.result.get();
    std::unique_ptr<ModelClass> model = std::move(p.model);
    const bool match = p.path == path;
    p.path.clear();
    if (!match) return nullptr;
    return model.release();
}
