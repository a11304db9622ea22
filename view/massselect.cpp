// Rubber-band mass selection, the selection's commands (clear, change material) and the ID pass
// that tells which primitives the band really shows.
#include <GL/gl.h>

#include <QAction>
#include <QGLFramebufferObject>
#include <QInputDialog>
#include <QPainter>
#include <algorithm>

#include "model/modelclass.h"
#include "model/selection.h"
#include "view/glwidget.h"

namespace {

// The widest material number the dialog accepts.
constexpr int kMaxMaterial = 21474444;
// Face triangles copied and drawn per batch of the ID pass.
constexpr int kIdBatch = 1 << 15;

void enableAction(QAction* a, bool on) {
    if (a) a->setEnabled(on);
}

// The primitives of the model's meshes that own a pixel of `band` (widget pixels) in a frame
// drawn as the model's last one, front-most by depth. Each face triangle is drawn in a colour
// that holds its number (1-based, over all meshes); grids are drawn in colour 0 so they still
// hide what lies behind them. Empty when no offscreen buffer can be made.
std::vector<PrimitiveMask> visiblePrimitives(ModelClass& m, const QRect& band) {
    const int w = m.viewport[2], h = m.viewport[3];
    if (w <= 0 || h <= 0) return {};
    QGLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::Depth);
    format.setInternalTextureFormat(GL_RGBA8);
    QGLFramebufferObject fbo(w, h, format);
    if (!fbo.isValid() || !fbo.bind()) return {};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(m.projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(m.modelview);
    for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_DITHER, GL_ALPHA_TEST,
                       GL_POLYGON_OFFSET_FILL, GL_CULL_FACE, GL_MULTISAMPLE})
        glDisable(cap);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<float> corners(size_t(kIdBatch) * 9);
    std::vector<unsigned char> colours(size_t(kIdBatch) * 12);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    auto drawZone = [&](const Zone& z, unsigned int firstId) {
        const int count = z.faceTriangleCount();
        for (int first = 0; first < count; first += kIdBatch) {
            const int n = std::min(kIdBatch, count - first);
            z.copyFaceTriangles(first, n, corners.data());
            for (int t = 0; t < n; ++t) {
                const unsigned int id = firstId ? firstId + unsigned(first + t) : 0;
                const unsigned char c[4] = {(unsigned char)(id), (unsigned char)(id >> 8),
                                            (unsigned char)(id >> 16), (unsigned char)(id >> 24)};
                for (int k = 0; k < 3; ++k) std::copy(c, c + 4, &colours[size_t(t) * 12 + size_t(k) * 4]);
            }
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(n) * 3);
        }
    };
    std::vector<unsigned int> firstIds;
    unsigned int next = 1;
    for (const Mesh* mesh : m.meshes) {
        firstIds.push_back(next);
        if (!m.zoneShown(*mesh) || mesh->FacesMode == 0) continue;
        drawZone(*mesh, next);
        next += unsigned(mesh->faceTriangleCount());
    }
    for (const Grid* grid : m.grids)
        if (m.zoneShown(*grid) && grid->FacesMode != 0) drawZone(*grid, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    // The band in GL's window rows, which run bottom up.
    const QRect area = band.intersected(QRect(0, 0, w, h));
    std::vector<unsigned char> pixels(size_t(std::max(area.width(), 0)) * size_t(std::max(area.height(), 0)) *
                                      4);
    if (!pixels.empty()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(area.left(), h - 1 - area.bottom(), area.width(), area.height(), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    fbo.release();

    std::vector<std::vector<unsigned char>> seen(size_t(m.meshes.size()));
    for (int i = 0; i < m.meshes.size(); ++i)
        seen[size_t(i)].assign(size_t(m.meshes[i]->faceTriangleCount()), 0);
    for (size_t p = 0; p < pixels.size(); p += 4) {
        const unsigned int id = unsigned(pixels[p]) | unsigned(pixels[p + 1]) << 8 |
                                unsigned(pixels[p + 2]) << 16 | unsigned(pixels[p + 3]) << 24;
        if (id == 0 || id >= next) continue;
        // The mesh whose range holds the number: the last one starting at or before it.
        const size_t i =
            size_t(std::upper_bound(firstIds.begin(), firstIds.end(), id) - firstIds.begin()) - 1;
        const size_t t = id - firstIds[i];
        if (t < seen[i].size()) seen[i][t] = 1;
    }
    std::vector<PrimitiveMask> masks;
    masks.reserve(seen.size());
    for (int i = 0; i < m.meshes.size(); ++i)
        masks.push_back(primitivesOfTriangles(*m.meshes[i], seen[size_t(i)]));
    return masks;
}

}  // namespace

void GLWidget::recompileSelection(ModelClass& model) {
    // The selection has its own list: the face buffers and the IJK surfaces stay as they are.
    makeCurrent();
    for (Mesh* mesh : model.meshes)
        if (model.zoneShown(*mesh)) zones_.compileSelection(*mesh);
}

void GLWidget::massSelectPress() {
    band_ = QRect();
    updateView();
    grabbed_ = grabFrameBuffer(false);
}

void GLWidget::massSelectMove(const QPoint& pos) {
    last_ = pos;
    if (modelList_.currentIndex() <= 0 || grabbed_.isNull()) return;
    band_ = QRect(QPoint(std::min(press_.x(), pos.x()), std::min(press_.y(), pos.y())),
                  QPoint(std::max(press_.x(), pos.x()) - 1, std::max(press_.y(), pos.y()) - 1));
    // Painted by paintEvent from the picture grabbed at the press: no model is redrawn.
    update();
}

void GLWidget::paintEvent(QPaintEvent* event) {
    if (band_.isNull() || grabbed_.isNull()) {
        QGLWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, grabbed_);
    painter.setPen(Qt::darkMagenta);
    painter.setBrush(Qt::Dense7Pattern);
    painter.drawRect(band_);
}

void GLWidget::massSelectRelease() {
    band_ = QRect();
    ModelClass* m = modelList_.current();
    const int x0 = std::min(press_.x(), last_.x()), x1 = std::max(press_.x(), last_.x());
    const int y0 = std::min(press_.y(), last_.y()), y1 = std::max(press_.y(), last_.y());
    const SelectionFrustum frustum =
        selectionFrustum(x0, y0, x1, y1, m->modelview, m->projection, m->viewport);
    SelectionRules rules;
    rules.allPoints = config_.selAllPoints;
    rules.multi = m->massSelect;
    rules.add = leftOnly_;
    rules.material = config_.selActiveMat ? m->pickedFaceMaterial() : -1;
    std::vector<PrimitiveMask> visible;
    if (config_.selVisiblePrims && frustum.valid && activateContext())
        visible = visiblePrimitives(*m, QRect(QPoint(x0, y0), QPoint(x1, y1)));
    const int inside = massSelect(*m, frustum, rules, visible.empty() ? nullptr : &visible);
    if (inside > 0) {
        recompileSelection(*m);
        enableAction(actions_.actionEditSelectMaterial, true);
        enableAction(actions_.actionMassSelectClean, true);
    } else {
        massSelectClick(false);
        if (actions_.actionMassSelect) actions_.actionMassSelect->setChecked(false);
    }
    updateView();
}

void GLWidget::setNumberPrompt(NumberPrompt prompt) { numberPrompt_ = std::move(prompt); }

void GLWidget::massSelectEditMaterialClick() {
    if (modelList_.currentIndex() <= 0) return;
    ModelClass* m = modelList_.current();
    const bool selected = std::any_of(m->meshes.begin(), m->meshes.end(),
                                      [](const Mesh* mesh) { return !mesh->SelectedPrimitives.empty(); });
    if (!selected) return;
    int material = 1;
    const QString title = tr("Change Material Number"), label = tr("Input new material number:");
    if (numberPrompt_) {
        if (!numberPrompt_(this, title, label, 1, 0, kMaxMaterial, &material)) return;
    } else {
        bool ok = false;
        material = QInputDialog::getInt(this, title, label, 1, 0, kMaxMaterial, 1, &ok);
        if (!ok) return;
    }
    const int picked = m->pickedFaceMaterial();
    makeCurrent();
    if (picked > 0)
        m->setSelectionMaterial(picked, material);
    else
        m->setSelectionMaterial(material);
    if (!m->materials.contains(material)) {
        m->materials.append(material);
        std::sort(m->materials.begin(), m->materials.end());
    }
    if (host_->hasPanel(PanelKind::Materials)) host_->reloadMaterialsPanel(false);
    updateGL();
}
