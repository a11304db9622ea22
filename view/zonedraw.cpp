// Zone drawing: the four display lists of a zone, their use inside a model's frame, and the
// highlight of a picked primitive.
#include <GL/gl.h>

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "model/geometry.h"
#include "model/modelclass.h"
#include "model/viewconfig.h"
#include "view/zonerenderer.h"

namespace {
bool isBlack(const float c[4]) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
}  // namespace

// The face geometry of a zone, and its points and edges, are kept in buffer objects instead of
// its lists: Mesa turns a compiled glDrawArrays into one call per vertex, which for a million
// triangles costs more than the load itself. The record holds what the list would have
// recorded at compile time, so a later change of the zone's arrays still shows only after the
// next compile.
struct ZoneRenderer::FaceBuffer {
    GLenum mode = GL_TRIANGLES;  // GL_POINTS and GL_LINES: bare points, nothing else
    GLuint buffer = 0;
    GLsizei points = 0;      // face triangles' points
    GLsizei linePoints = 0;  // coloured function lines' points, 0 when not drawn
    bool normals = false;
    GLenum normalType = GL_FLOAT;  // the face buffer's are bytes (packNormal)
    GLsizei normalStride = 0;
    bool colors = false;     // per-point material colours
    bool texCoords = false;  // function colouring through the palette texture
    size_t normalsAt = 0, colorsAt = 0, texCoordsAt = 0, linesAt = 0, lineColorsAt = 0;
};

namespace {
using FaceBuffer = ZoneRenderer::FaceBuffer;

// A face normal as four bytes (x, y, z and padding, so each point's normal starts on a word).
constexpr size_t kNormalBytes = 4;
void packNormal(const float n[3], GLbyte out[kNormalBytes]) {
    for (int a = 0; a < 3; ++a) {
        const float x = std::isfinite(n[a]) ? std::min(std::max(n[a], -1.0f), 1.0f) : 0.0f;
        out[a] = GLbyte(std::lround(x * 127.0f));
    }
    out[3] = 0;
}

// Makes one buffer object of `bytes`, lets `fill(f)` write it while it is bound, and keeps `rec`
// (with the buffer's name) under list `name`; false, keeping nothing, when GL cannot make or
// fill it.
template <class Fill>
bool storeBuffer(std::map<GLuint, FaceBuffer>& buffers, FaceBuffer& rec, size_t bytes, GLuint name,
                 Fill fill) {
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glGenBuffers(1, &rec.buffer);
    if (rec.buffer == 0) return false;
    f->glBindBuffer(GL_ARRAY_BUFFER, rec.buffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
    fill(f);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        f->glDeleteBuffers(1, &rec.buffer);
        return false;
    }
    buffers[name] = rec;
    return true;
}
}  // namespace

// Buffers by face-list name, per context; a context's entry goes with the context.
struct ZoneRenderer::Store {
    std::map<QOpenGLContext*, std::map<GLuint, FaceBuffer>> all;
    std::map<QOpenGLContext*, QMetaObject::Connection> watches;
};

ZoneRenderer::ZoneRenderer(const ViewConfig& config, std::function<bool()> activate)
    : config(config), activate_(std::move(activate)), store_(new Store) {}

ZoneRenderer::~ZoneRenderer() {
    for (const auto& watch : store_->watches) QObject::disconnect(watch.second);
}

std::map<GLuint, FaceBuffer>* ZoneRenderer::contextBuffers(bool create) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return nullptr;
    auto& all = store_->all;
    auto it = all.find(context);
    if (it == all.end()) {
        if (!create) return nullptr;
        store_->watches[context] =
            QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [this, context] {
                store_->all.erase(context);
                store_->watches.erase(context);
            });
        it = all.emplace(context, std::map<GLuint, FaceBuffer>()).first;
    }
    return &it->second;
}

const FaceBuffer* ZoneRenderer::findFaceBuffer(GLuint name) {
    const auto* buffers = contextBuffers(false);
    if (!buffers) return nullptr;
    const auto it = buffers->find(name);
    return it == buffers->end() ? nullptr : &it->second;
}

void ZoneRenderer::releaseFaceBuffers(GLuint base, int count) {
    auto* buffers = contextBuffers(false);
    if (!buffers || count <= 0) return;
    auto it = buffers->lower_bound(base);
    while (it != buffers->end() && it->first < base + GLuint(count)) {
        QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
        f->glDeleteBuffers(1, &it->second.buffer);
        it = buffers->erase(it);
    }
}

// Uploads the face arrays of `zone` the way the face list would draw them; false when there
// is nothing to draw or no buffer could be made. Released face arrays are recomputed slice by
// slice on the way, so a full float copy never sits beside the buffer.
bool ZoneRenderer::uploadFaces(const ModelClass& model, const Zone& zone, GLuint name) {
    const size_t facePoints = size_t(zone.facePointCount());
    if (facePoints == 0) return false;
    auto* buffers = contextBuffers(true);
    if (!buffers) return false;
    FaceBuffer rec;
    rec.points = GLsizei(facePoints);
    const size_t lines = size_t(std::max(zone.colorLinePointCount(), 0));
    if (zone.ViewColorLines && lines > 0 && zone.draw().ColorLineColors.size() >= lines * 4)
        rec.linePoints = GLsizei(lines);
    const bool released = zone.faceArraysReleased();
    rec.normals = released || zone.draw().FaceNormals.size() >= facePoints * 3;
    if (isBlack(zone.OwnColor)) {
        if (zone.FacesMode == 5 && model.currentFunction >= 0 &&
            zone.draw().FaceTexCoords.size() >= facePoints)
            rec.texCoords = true;
        else if (zone.FacesMode == 4 && zone.draw().FaceColors.size() >= facePoints * 4)
            rec.colors = true;
    }
    // One buffer: points, normals, colours, texture coordinates, lines and line colours.
    // Normals go as bytes, a quarter of the floats in the copy the driver keeps; GL_NORMALIZE
    // makes them unit length again.
    const size_t pointBytes = 3 * sizeof(float);
    struct Part {
        const void* data;
        size_t offset, bytes;
    };
    std::vector<Part> parts;
    size_t at = 0;
    auto place = [&](size_t bytes) {
        at = (at + 15) & ~size_t(15);
        const size_t offset = at;
        at += bytes;
        return offset;
    };
    auto add = [&](const void* data, size_t bytes) {
        const size_t offset = place(bytes);
        parts.push_back({data, offset, bytes});
        return offset;
    };
    place(facePoints * pointBytes);  // points at 0
    if (rec.normals) rec.normalsAt = place(facePoints * kNormalBytes);
    if (rec.colors) rec.colorsAt = add(zone.draw().FaceColors.data(), facePoints * 4);
    if (rec.texCoords) rec.texCoordsAt = add(zone.draw().FaceTexCoords.data(), facePoints * sizeof(float));
    if (rec.linePoints > 0) {
        rec.linesAt = add(zone.draw().ColorLines.data(), lines * 3 * sizeof(float));
        rec.lineColorsAt = add(zone.draw().ColorLineColors.data(), lines * 4);
    }
    rec.normalType = GL_BYTE;
    rec.normalStride = GLsizei(kNormalBytes);
    const size_t triangles = facePoints / 3;
    constexpr size_t slice = 1 << 14;  // triangles
    std::vector<float> tris(std::min(triangles, slice) * 9);
    std::vector<GLbyte> normals(std::min(triangles, slice) * 3 * kNormalBytes);
    const float* heldNormals = zone.draw().FaceNormals.data();
    return storeBuffer(*buffers, rec, at, name, [&](QOpenGLFunctions* f) {
        for (const Part& part : parts)
            f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(part.offset), GLsizeiptr(part.bytes), part.data);
        for (size_t first = 0; first < triangles; first += slice) {
            const size_t n = std::min(slice, triangles - first);
            zone.copyFaceTriangles(int(first), int(n), tris.data());
            f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * 3 * pointBytes),
                               GLsizeiptr(n * 3 * pointBytes), tris.data());
            if (!rec.normals) continue;
            for (size_t t = 0; t < n; ++t) {
                float computed[3];
                if (released) flatNormal(&tris[9 * t], &tris[9 * t + 3], &tris[9 * t + 6], computed);
                for (size_t c = 0; c < 3; ++c)
                    packNormal(released ? computed : heldNormals + 9 * (first + t) + 3 * c,
                               &normals[(3 * t + c) * kNormalBytes]);
            }
            f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(rec.normalsAt + first * 3 * kNormalBytes),
                               GLsizeiptr(n * 3 * kNormalBytes), normals.data());
        }
    });
}

namespace {
const void* bufferOffset(size_t at) { return reinterpret_cast<const void*>(at); }
}  // namespace

// Bare points (the vertices or the edge lines) in a buffer under list `name`, in single
// precision as a list would keep them; false when there is nothing or no buffer could be made.
template <class T>
bool ZoneRenderer::uploadPoints(GLenum mode, const T* xyz, size_t points, GLuint name) {
    if (!xyz || points == 0) return false;
    auto* buffers = contextBuffers(true);
    if (!buffers) return false;
    FaceBuffer rec;
    rec.mode = mode;
    rec.points = GLsizei(points);
    const size_t values = points * 3;
    constexpr size_t slice = 3 << 16;
    std::vector<float> part;
    part.reserve(std::min(slice, values));
    return storeBuffer(*buffers, rec, values * sizeof(float), name, [&](QOpenGLFunctions* f) {
        for (size_t first = 0; first < values; first += slice) {
            const size_t n = std::min(slice, values - first);
            part.assign(xyz + first, xyz + first + n);
            f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(float)),
                               GLsizeiptr(n * sizeof(float)), part.data());
        }
    });
}

// The selection triangles and their normals in a buffer under list `name`: compiled into a
// list, a million selected triangles took seconds. False when there are none or no buffer
// could be made.
bool ZoneRenderer::uploadSelection(const Zone& zone, GLuint name) {
    const size_t points = size_t(std::max(zone.selectedPointCount(), 0));
    if (points == 0 || zone.drawn().SelectedNormals.size() < points * 3) return false;
    auto* buffers = contextBuffers(true);
    if (!buffers) return false;
    FaceBuffer rec;
    rec.points = GLsizei(points);
    rec.normals = true;
    const size_t bytes = points * 3 * sizeof(float);
    rec.normalsAt = (bytes + 15) & ~size_t(15);
    return storeBuffer(*buffers, rec, rec.normalsAt + bytes, name, [&](QOpenGLFunctions* f) {
        f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), zone.drawn().SelectedTriangles.data());
        f->glBufferSubData(GL_ARRAY_BUFFER, GLintptr(rec.normalsAt), GLsizeiptr(bytes),
                           zone.drawn().SelectedNormals.data());
    });
}

namespace {
void drawPointBuffer(const FaceBuffer& rec) {
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glBindBuffer(GL_ARRAY_BUFFER, rec.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
    glDrawArrays(rec.mode, 0, rec.points);
    glDisableClientState(GL_VERTEX_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

// A zone list: from its buffer when it has one, else the list itself.
void ZoneRenderer::callList(GLuint name) {
    if (const FaceBuffer* b = findFaceBuffer(name); b && b->mode != GL_TRIANGLES)
        drawPointBuffer(*b);
    else
        glCallList(name);
}

namespace {
// What the face list holds, drawn from the zone's buffer.
void drawFaceBuffer(const FaceBuffer& rec, int partTriangles = 1 << 18) {
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    f->glBindBuffer(GL_ARRAY_BUFFER, rec.buffer);
    if (rec.linePoints > 0) {
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, bufferOffset(rec.linesAt));
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, bufferOffset(rec.lineColorsAt));
        glDrawArrays(GL_LINES, 0, rec.linePoints);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (rec.texCoords) {
        glEnable(GL_TEXTURE_1D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(1, GL_FLOAT, 0, bufferOffset(rec.texCoordsAt));
    } else if (rec.colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, bufferOffset(rec.colorsAt));
    }
    glEnable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
    if (rec.normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(rec.normalType, rec.normalStride, bufferOffset(rec.normalsAt));
    }
    // llvmpipe holds the binned triangles of a draw until they are rasterised, and its
    // allocator keeps that memory: a million triangles at once cost more than the model. Drawn
    // in parts, each rasterised before the next is binned, frames take no longer.
    const GLint partPoints = 3 * GLint(partTriangles);
    for (GLint first = 0; first < rec.points; first += partPoints) {
        const GLint n = std::min(partPoints, rec.points - first);
        glDrawArrays(GL_TRIANGLES, first, n);
        if (first + n < rec.points) glFinish();
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int zoneIndex(const ModelClass& model, const Zone& zone) {
    for (int k = 0; k < model.zoneCount(); ++k)
        if (model.zone(k) == &zone) return k;
    return -1;
}

void emitFlatNormal(const double* a, const double* b, const double* c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    glNormal3d(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
}
}  // namespace

namespace {
// Text rendering keeps its display lists from 2000 on; model blocks stay clear of them.
constexpr int kTextListsFirst = 2000;
constexpr int kTextListsEnd = 2000 + 512;
}  // namespace

int ZoneRenderer::allocateLists(int zoneCount) {
    const int n = 4 * std::max(zoneCount, 0);
    if (listCounter_ < kTextListsEnd && listCounter_ + n > kTextListsFirst) listCounter_ = kTextListsEnd;
    const int base = listCounter_;
    listCounter_ += n;
    return base;
}

void ZoneRenderer::compile(ModelClass& model, Zone& zone, const double* points, int count) {
    QElapsedTimer timer;
    timer.start();
    if (model.listBase <= 0) model.listBase = allocateLists(model.zoneCount());
    activate_();
    zone.Compiler = this;
    compileLists(model, zone, points, count);
    ++compiles_;
    compileSeconds_ += double(timer.nsecsElapsed()) / 1e9;
}

void ZoneRenderer::deleteLists(unsigned int base, int count) {
    if (base == 0 || count <= 0 || !activate_()) return;
    deleteZoneLists(base, count);
}

void ZoneRenderer::compileLists(ModelClass& model, Zone& zone, const double* points, int count) {
    const int k = zoneIndex(model, zone);
    if (k < 0 || model.listBase <= 0) return;
    deleteLists(zone.ListBase, 4);
    zone.ListBase = unsigned(model.listBase + 4 * k);
    const GLuint base = zone.ListBase;
    // The names may still hold buffers of a zone that was deleted without its lists.
    releaseFaceBuffers(base, 4);
    const size_t facePoints = size_t(zone.facePointCount());

    const bool pointsInBuffer =
        zone.ViewVertices && count > 0 && uploadPoints(GL_POINTS, points, size_t(count), base);
    glNewList(base, GL_COMPILE);
    if (zone.ViewVertices && points && count > 0 && !pointsInBuffer) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, points);
        glDrawArrays(GL_POINTS, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glEndList();

    const bool edgesInBuffer =
        zone.edgePointCount() > 0 && zone.EdgesMode != 0 &&
        uploadPoints(GL_LINES, zone.draw().EdgeLines.data(), size_t(zone.edgePointCount()), base + 1);
    glNewList(base + 1, GL_COMPILE);
    if (zone.edgePointCount() > 0 && zone.EdgesMode != 0 && !edgesInBuffer) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, zone.draw().EdgeLines.data());
        glDrawArrays(GL_LINES, 0, zone.edgePointCount());
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glEndList();

    // The face list stays empty when its buffer holds the faces (the list is then the fallback
    // for a context without buffer objects or out of memory).
    const bool inBuffer = facePoints > 0 && uploadFaces(model, zone, base + 2);
    // Without a buffer the list records the arrays themselves, and keeps them: they go again after.
    const bool restored = !inBuffer && zone.faceArraysReleased() && zone.restoreFaceArrays() == 0;
    glNewList(base + 2, GL_COMPILE);
    if (facePoints > 0 && !inBuffer && zone.draw().FaceTriangles.size() >= facePoints * 3) {
        const int lines = zone.colorLinePointCount();
        if (zone.ViewColorLines && lines > 0 && zone.draw().ColorLineColors.size() >= size_t(lines) * 4) {
            glDisable(GL_TEXTURE_1D);
            glDisable(GL_BLEND);
            glDisable(GL_LIGHTING);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, zone.draw().ColorLines.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, zone.draw().ColorLineColors.data());
            glDrawArrays(GL_LINES, 0, lines);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        if (isBlack(zone.OwnColor)) {
            if (zone.FacesMode == 5 && model.currentFunction >= 0 &&
                zone.draw().FaceTexCoords.size() >= facePoints) {
                glEnable(GL_TEXTURE_1D);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(1, GL_FLOAT, 0, zone.draw().FaceTexCoords.data());
            } else if (zone.FacesMode == 4 && zone.draw().FaceColors.size() >= facePoints * 4) {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_UNSIGNED_BYTE, 0, zone.draw().FaceColors.data());
            }
        }
        glEnable(GL_LIGHTING);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, zone.draw().FaceTriangles.data());
        if (zone.draw().FaceNormals.size() >= facePoints * 3) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, zone.draw().FaceNormals.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(facePoints));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glEndList();
    if (restored) zone.releaseFaceArrays();

    compileSelection(zone);
}

void ZoneRenderer::compileSelection(Zone& zone) {
    if (zone.ListBase == 0 || !activate_()) return;
    const GLuint name = zone.ListBase + 3;
    releaseFaceBuffers(name, 1);
    const bool inBuffer = uploadSelection(zone, name);
    glNewList(name, GL_COMPILE);
    const size_t selected = size_t(zone.selectedPointCount());
    if (!inBuffer && selected > 0 && zone.draw().SelectedNormals.size() >= selected * 3) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, zone.draw().SelectedTriangles.data());
        glNormalPointer(GL_FLOAT, 0, zone.draw().SelectedNormals.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(selected));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glEndList();
}

void ZoneRenderer::deleteZoneLists(unsigned int base, int count) {
    releaseFaceBuffers(base, count);
    glDeleteLists(base, count);
}

void ZoneRenderer::drawZone(Zone& zone, unsigned int texture, int function) {
    const GLuint base = zone.ListBase;
    if (base == 0) return;
    glEnable(GL_AUTO_NORMAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 2);

    if (zone.FacesMode != 0 && zone.facePointCount() > 0) {
        if (!isBlack(zone.OwnColor)) {
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.OwnColor);
        } else {
            switch (zone.FacesMode) {
                case 2:
                    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, zone.FrontColor);
                    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, zone.BackColor);
                    break;
                case 3:
                    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.BothColor);
                    break;
                case 4:
                    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                    glEnable(GL_COLOR_MATERIAL);
                    break;
                case 5:
                    if (function >= 0) {
                        glEnable(GL_TEXTURE_1D);
                        glBindTexture(GL_TEXTURE_1D, texture);
                    }
                    break;
                default:
                    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.FrontColor);
                    break;
            }
        }
        if (zone.Transparent) {
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthFunc(GL_ALWAYS);
        } else {
            glDepthFunc(GL_LESS);
        }
        if (const FaceBuffer* faces = findFaceBuffer(base + 2))
            drawFaceBuffer(*faces, facePart_);
        else
            glCallList(base + 2);
        glDepthMask(GL_TRUE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_COLOR_MATERIAL);
        // Edges and points of a transparent zone still hide behind nearer surfaces.
        glDepthFunc(GL_LESS);
    }

    if (zone.selectedPointCount() > 0) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.SelectColor);
        if (const FaceBuffer* selection = findFaceBuffer(base + 3))
            drawFaceBuffer(*selection);
        else
            glCallList(base + 3);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
    if (zone.ViewVertices) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.PointsColor);
        glPointSize(float(config.pointThickness));
        callList(base);
    }
    if (zone.edgePointCount() > 0 && zone.EdgesMode != 0) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.EdgesColor);
        glLineWidth(float(config.lineThickness));
        callList(base + 1);
    }
    if (zone.Lines.size() >= 2) {
        const unsigned int vertices = unsigned(zone.Vertices.size() / 3);
        const size_t n = zone.Lines.size() & ~size_t(1);
        // A stale index set (vertices renumbered since) is not drawn rather than read past the end.
        if (*std::max_element(zone.Lines.begin(), zone.Lines.begin() + long(n)) < vertices) {
            glLineWidth(float(config.boundLineThickness));
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, zone.LinesColor);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_DOUBLE, 0, zone.Vertices.data());
            glDrawElements(GL_LINES, GLsizei(n), GL_UNSIGNED_INT, zone.Lines.data());
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    }
}

void ZoneRenderer::highlightPrimitive(const Mesh& mesh, int triangle) {
    if (triangle < 0 || size_t(triangle) * 2 + 1 >= mesh.TriangleSources.size()) return;
    const int kind = mesh.TriangleSources[size_t(triangle) * 2];
    const int index = mesh.TriangleSources[size_t(triangle) * 2 + 1];
    if (kind < 3 || kind >= KIND_COUNT || index < 0) return;
    const int n = verticesOfKind(kind);
    const std::vector<int>& prims = mesh.Primitives[size_t(kind)];
    if (n <= 0 || size_t(index + 1) * size_t(n) > prims.size()) return;
    const int* p = &prims[size_t(index) * size_t(n)];
    const size_t vertices = mesh.Vertices.size() / 3;
    for (int i = 0; i < n; ++i)
        if (p[i] < 0 || size_t(p[i]) >= vertices) return;

    static const int pyramid[][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 3, 2}, {0, 2, 1}};
    static const int prism[][3] = {{0, 1, 2}, {5, 4, 3}, {0, 2, 5}, {2, 1, 4},
                                   {1, 0, 3}, {0, 5, 3}, {2, 4, 5}, {1, 3, 4}};
    static const int hexa[][3] = {{0, 1, 5}, {0, 5, 4}, {0, 3, 2}, {0, 2, 1}, {0, 4, 7}, {0, 7, 3},
                                  {6, 7, 4}, {6, 4, 5}, {6, 2, 3}, {6, 3, 7}, {6, 5, 1}, {6, 1, 2}};
    std::vector<std::array<int, 3>> tris;
    if (kind == KIND_TETRAHEDRON) {
        const CellFaces& faces = cellFaces(kind);
        for (int f = 0; f < faces.count; ++f)
            tris.push_back({faces.faces[f].v[0], faces.faces[f].v[1], faces.faces[f].v[2]});
    } else if (kind == KIND_PYRAMID) {
        // The four sides first, then the base split in two.
        const CellFaces& faces = cellFaces(kind);
        int sides = 0;
        for (int f = 0; f < faces.count; ++f)
            if (faces.faces[f].count == 3)
                tris.push_back({faces.faces[f].v[0], faces.faces[f].v[1], faces.faces[f].v[2]}), ++sides;
        if (sides != 4) {
            tris.clear();
            for (const auto& t : pyramid) tris.push_back({t[0], t[1], t[2]});
        } else {
            tris.push_back({0, 3, 2});
            tris.push_back({0, 2, 1});
        }
    } else if (kind == KIND_PRISM) {
        for (const auto& t : prism) tris.push_back({t[0], t[1], t[2]});
    } else if (kind == KIND_HEXAHEDRON) {
        for (const auto& t : hexa) tris.push_back({t[0], t[1], t[2]});
    } else if (kind < POLYGON_KINDS) {
        for (int m = 2; m < n; ++m) tris.push_back({0, m - 1, m});
    } else {
        return;
    }
    glBegin(GL_TRIANGLES);
    for (const auto& t : tris) {
        const double* a = &mesh.Vertices[size_t(p[t[0]]) * 3];
        const double* b = &mesh.Vertices[size_t(p[t[1]]) * 3];
        const double* c = &mesh.Vertices[size_t(p[t[2]]) * 3];
        emitFlatNormal(a, b, c);
        glVertex3dv(a);
        glVertex3dv(b);
        glVertex3dv(c);
    }
    glEnd();
}
