// The display lists of one view's zones: compiles them (with the buffer objects that stand in
// for the heavy ones), draws them and deletes them, always in the context its owner makes
// current. The model list hands it to every model as their list compiler.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "model/listcompiler.h"

class Mesh;
struct ViewConfig;

// GUI thread only. It owns the buffer objects it makes; the lists belong to the models' zones by
// number, and each zone deletes its own through deleteLists.
class ZoneRenderer : public ListCompiler {
public:
    // `config` gives the point and line widths of drawZone; `activate` makes the owner's
    // context current and says whether it is valid (deleting needs a valid one). Both outlive
    // the renderer.
    ZoneRenderer(const ViewConfig& config, std::function<bool()> activate);
    ~ZoneRenderer() override;
    ZoneRenderer(const ZoneRenderer&) = delete;
    ZoneRenderer& operator=(const ZoneRenderer&) = delete;

    // ListCompiler: gives the model its block of lists on first use, then compileLists.
    void compile(ModelClass& model, Zone& zone, const double* points, int count) override;
    // Deletes the lists and their buffers; nothing at base 0, with no count or without a context.
    void deleteLists(unsigned int base, int count) override;

    // Reserves the lists of `zoneCount` zones (four each) and returns their base; never 0 and
    // never inside the range the text rendering uses.
    // Names are counted up and never reused; GL is not asked, so no context is needed.
    int allocateLists(int zoneCount);
    // Where the next block starts unless it would reach the text range.
    int nextListBase() const { return listCounter_; }

    // Compiles the zone's four lists at model.listBase + 4 * (its index in the model), in the
    // current context; nothing when the zone is not the model's or the model has no block.
    void compileLists(ModelClass& model, Zone& zone, const double* points, int count);
    // Deletes `count` lists from `base` with the buffers that stand in for them.
    void deleteZoneLists(unsigned int base, int count);
    // Compiles the zone's selection list (its fourth) again, the other three staying as they
    // are; nothing for a zone never compiled (ListBase 0) or without a context.
    void compileSelection(Zone& zone);
    // Draws a compiled zone with the palette texture for function colouring.
    // `function` is the model's current function, negative for none; the zone's FacesMode
    // picks the colouring. A zone never compiled (ListBase 0) draws nothing.
    void drawZone(Zone& zone, unsigned int texture, int function);
    // Draws the whole primitive behind face triangle `triangle` (an index into the mesh's
    // TriangleSources), a cell as all its faces; nothing when the triangle, the primitive or one
    // of its vertex numbers is out of range. Needs a current context.
    static void highlightPrimitive(const Mesh& mesh, int triangle);

    // Face triangles per draw call; each call is rasterised before the next is issued, which
    // bounds what the software rasteriser holds. Tests set a small number to split small models.
    void setFacePartTriangles(int triangles) { facePart_ = triangles > 0 ? triangles : 1; }

    // Compiles through `compile` so far and the time they took (benchmark and tests read them).
    int compileCount() const { return compiles_; }
    double compileSeconds() const { return compileSeconds_; }

    struct FaceBuffer;  // one list's buffer object, defined with the drawing code

private:
    struct Store;
    using Buffers = std::map<unsigned int, FaceBuffer>;
    Buffers* contextBuffers(bool create);
    const FaceBuffer* findFaceBuffer(unsigned int name);
    void releaseFaceBuffers(unsigned int base, int count);
    bool uploadFaces(const ModelClass& model, const Zone& zone, unsigned int name);
    bool uploadSelection(const Zone& zone, unsigned int name);
    template <class T>
    bool uploadPoints(unsigned int mode, const T* xyz, size_t points, unsigned int name);
    void callList(unsigned int name);

    const ViewConfig& config;
    std::function<bool()> activate_;
    // Buffers per context: an entry goes with its context or with this renderer.
    std::unique_ptr<Store> store_;
    int listCounter_ = 1;
    int facePart_ = 1 << 18;
    int compiles_ = 0;
    double compileSeconds_ = 0;
};
