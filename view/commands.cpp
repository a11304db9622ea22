// Commands on the current model: splicing, filling zero materials, border edges, the
// information report and saving.
#include <QApplication>
#include <QInputDialog>
#include <cmath>

#include "formats/formats.h"
#include "model/modelclass.h"
#include "view/glwidget.h"

namespace {
// Shows the wait cursor for the enclosing scope and restores it on every return path.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

// The proposal is 1e-10 times the distance between the first two vertices of the first entry of
// Primitives[3] in the first mesh, e.g. 2e-10 for a distance of 2; when that cannot be read it is
// 1e-10.
double GLWidget::proposedSpliceEps() const {
    const ModelClass* m = modelList_.current();
    if (!m || m->meshes.isEmpty()) return 1e-10;
    const Mesh& mesh = *m->meshes.first();
    const std::vector<int>& tri = mesh.Primitives[3];
    const size_t n = mesh.Vertices.size() / 3;
    // Both vertex indices are checked against the vertex count before the coordinates are read.
    if (mesh.CountOfPrimitives[3] <= 0 || tri.size() < 3 || tri[0] < 0 || tri[1] < 0 || size_t(tri[0]) >= n ||
        size_t(tri[1]) >= n)
        return 1e-10;
    float sum = 0;
    for (int a = 0; a < 3; ++a) {
        const float d = float(mesh.Vertices[size_t(tri[0]) * 3 + size_t(a)] -
                              mesh.Vertices[size_t(tri[1]) * 3 + size_t(a)]);
        sum += d * d;
    }
    return 1e-10 * std::sqrt(double(sum));
}

void GLWidget::getSplice() {
    if (modelList_.currentIndex() <= 0 || modelList_.current()->meshes.isEmpty()) return;
    bool ok = false;
    // Accepts 0 to 1e6 with 20 decimals; on cancel `ok` stays false and the model is left
    // untouched.
    const double eps = QInputDialog::getDouble(this, tr("Change Eps"), tr("Input Eps:"), proposedSpliceEps(),
                                               0, 1000000, 20, &ok);
    if (ok) spliceCurrent(eps);
}

void GLWidget::spliceCurrent(double eps) {
    if (modelList_.currentIndex() <= 0 || modelList_.current()->meshes.isEmpty()) return;
    ModelClass* m = modelList_.current();
    // The status line shows progress during the splice and gets its earlier text back afterwards.
    const QString previous = statusText();
    setStatusText(tr("Splicing model..."));
    // The context is made current before the model's data and draw data are rebuilt.
    makeCurrent();
    m->splice(eps);
    m->prepareData();
    m->drawDataFlag = true;
    rebuildDrawData(*m, false);
    setStatusText(previous);
    updateGL();
}

void GLWidget::fmzcm() {
    if (modelList_.currentIndex() <= 0) return;
    makeCurrent();
    modelList_.current()->fillMaterialZeros();
    host_->updateState();
}

void GLWidget::findBorderEdges() {
    if (modelList_.currentIndex() <= 0) return;
    modelList_.current()->findBorderEdges();
    updateGL();
}

void GLWidget::findBorderMaterialEdges() {
    if (modelList_.currentIndex() <= 0) return;
    bool ok = false;
    const int m = QInputDialog::getInt(this, tr("Select material"), tr("Input material number:"), 0, 0,
                                       21474444, 1, &ok);
    if (ok) borderMaterialEdges(m);
}

void GLWidget::borderMaterialEdges(int material) {
    if (modelList_.currentIndex() <= 0) return;
    modelList_.current()->findBorderMaterialEdges(material);
    updateGL();
}

QString GLWidget::modelInfo(QString& title) {
    ModelClass* m = modelList_.current();
    // The title is set even when nothing is selected; index 0, or a list of one model, yields the
    // no-selection text.
    title = tr("Model: %1").arg(m ? m->displayName() : QString());
    if (modelList_.count() <= 1 || modelList_.currentIndex() <= 0) return tr("There is no selected model.");
    // Counting boundary edges rebuilds the meshes' line sets; a shown border set survives it.
    QList<std::vector<unsigned int>> shown;
    for (const Mesh* mesh : m->meshes) shown.append(mesh->Lines);
    const QString report = modelStatistics(*m);
    // Lines are restored by index, which relies on modelStatistics leaving the number of meshes
    // unchanged.
    for (int i = 0; i < m->meshes.size(); ++i) m->meshes[i]->Lines = std::move(shown[i]);
    return report;
}

int GLWidget::saveModelFile(const QString& filter, const QString& fileName, bool binary) {
    WaitCursor wait;
    ModelClass* m = modelList_.current();
    // Returns 0 without writing when there is no current model or it has no zones; otherwise it
    // returns what the global saveModelFile returns, reached through :: past this member of the
    // same name.
    if (modelList_.count() == 0 || !m || m->zoneCount() == 0) return 0;
    SaveOptions options;
    options.saveColorAsMat = config_.saveColorAsMat;
    options.saveMatInOFF = config_.saveMatInOFF;
    options.binary = binary;
    return ::saveModelFile(m, filter, fileName, options);
}
