// One model shown by the view: the zones of one file (or of a derived build), its function
// names and ranges, view switches, pick state, camera, matrix and clip plane. Models form a
// tree under the root "Scene"; the model list owns them all.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "model/zone.h"

class ListCompiler;

struct ViewConfig;
struct Palette;

// A column-major 4x4 matrix with its uniform scale.
// It maps model coordinates to world coordinates. Every change multiplies from the left, so it
// acts about the world axes and origin after what is already there.
struct ModelTransform {
    // `matrix` is what GL loads; `unscaledMatrix` its rotation alone (see updateUnscaled); `scale`
    // the product of every scaleBy since the last reset or copyFrom.
    float matrix[16];
    float unscaledMatrix[16];
    float scale = 1.0f;

    ModelTransform() { reset(); }
    // Identity, scale 1.
    void reset();
    // Angles in radians. The rotations and scaleBy leave `unscaledMatrix` stale until
    // updateUnscaled runs (the frame runs it before use).
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    // X by a first, then Y by b, then Z by c.
    void rotateXYZ(float a, float b, float c);
    // Scales about the world origin, translation included, and multiplies `scale`.
    void scaleBy(float f);
    // Translate along the world axes by d world units; `unscaledMatrix` is not touched.
    void moveX(float d) { matrix[12] += d; }
    void moveY(float d) { matrix[13] += d; }
    void moveZ(float d) { matrix[14] += d; }
    // The rotation alone: the matrix divided by `scale`, without its translation.
    void updateUnscaled();
    // Copies the matrix and scale and recomputes `unscaledMatrix` from them.
    void copyFrom(const ModelTransform& other);

private:
    void multiplyLeft(const float r[16]);
};

// The cutting plane of a model and its polygon inside the enlarged bounding box.
// P (a point on the plane) and N (its normal, not necessarily unit) are in model coordinates;
// `transform` places the drawn plane; navigation turns and moves it on its own.
struct ClipPlane {
    // From the last buildPlanePolygon; `transform` does not apply to it.
    std::vector<float> polygon;  // 3 floats per point
    double P[3] = {0, 0, 0};
    double N[3] = {1, 0, 0};
    ModelTransform transform;

    int pointCount() const { return int(polygon.size() / 3); }
    // The plane's section of the box grown by a tenth of its size on each axis, as a convex
    // polygon; empty when the plane misses it.
    void buildPlanePolygon(const float boxMin[3], const float boxMax[3]);
};

class ModelClass;

// What a build of a new model from another gives: 0 and the model, which the caller owns until
// a model list adopts it; otherwise no model and -1 (nothing built), 4 (no memory) or
// ModelClass::InvalidNormal.
struct DerivedResult {
    int code = -1;
    std::unique_ptr<ModelClass> model;
};

// Camera and stereo parameters of a model.
struct Frustum {
    // The glFrustum sides at the near plane, in view units; `shift` is the eye's sideways offset
    // (half the eye separation, + for the left eye, - for the right).
    double left = 0, right = 0, bottom = 0, top = 0;
    float shift = 0;
};

// Owns its meshes, grids and clip plane, and its transform unless `derived` (a derived model
// shares its source's). It does not own `parentModel` or `children`: only the model list
// deletes models, and a deleted model detaches itself from both. GUI thread, except that
// prepareData may run on a loader thread before the model joins a list.
class ModelClass : public QObject {
    Q_OBJECT
public:
    ModelClass();
    ~ModelClass() override;

    // `name` labels the model in the Objects panel; `fileName` is the path it was read from, or
    // for a derived model a description of its build ("Isosurface ..."). `visible` is set
    // through setVisible or switchVisible.
    QString name;
    QString fileName;
    bool visible = true;
    // The largest zone Extent, from prepareData.
    float sceneSize = 0;
    bool massSelect = false;
    ViewSwitches view;

    // Camera.
    bool orthoMode = true;
    bool invertChannels = false;
    double cameraDistance = -10.0;
    // Degrees.
    double fieldOfView = 50.0;
    double aspect = 1.0;
    double nearPlane = 0.1;
    double farPlane = 500.0;
    double focalLength = 15.0;
    double eyeSeparation = 0.5;
    double halfWidth = 0.0;
    double viewRadius = 0.0;
    double eyeXDiff = 1.0, eyeZ = 1.0, focusZ = 1.0;
    Frustum leftEyeFrustum, rightEyeFrustum;
    double orthoDepth = 0.0;

    // Pick state: list kind (1 mesh, 2 grid), zone, element, element kind (1 vertex, 2 face/cell).
    int pickList = -1, pickZone = -1, pickElement = -1, pickMode = -1;
    int rulerList = -1, rulerZone = -1, rulerElement = -1, rulerMode = -1;

    int functionLocation = 0;              // 0 none, 1 vertex functions, 2 cell functions
    std::vector<double> selectionFrustum;  // 8 points when set
    // The index into functionNames (location 1) or cellFunctionNames (location 2) that colours
    // the faces; the ranges below hold each function's finite min and max over all zones.
    int currentFunction = 0;
    std::vector<float> functionsMin, functionsMax;
    std::vector<float> cellFunctionsMin, cellFunctionsMax;
    // The box of all zones in model coordinates and its centre, from prepareData.
    float center[3] = {0, 0, 0};
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    // The largest grid sizes along each axis, for the IJK panel's limits; 0 without grids.
    int maxSizeI = 0, maxSizeJ = 0, maxSizeK = 0;
    // The first of this model's 4 * zoneCount() GL lists; 0 for none.
    int listBase = 0;
    // RGBA colours, each 0..1, of the picked primitives, the axes and the clip plane.
    float selectionColor[4] = {1, 1, 1, 1};
    float axisColor[4] = {0, 0, 0, 1};
    float clipPlaneColor[4] = {0, 0, 0, 0.5f};
    // GL's viewport (pixels) and matrices of the last frame, for picking.
    int viewport[4] = {0, 0, 0, 0};
    double projection[16] = {};
    double modelview[16] = {};
    // `derived`: made from another model and sharing its transform and lists (makeDerived);
    // `isoDerived`: the result of an isosurface build, which keeps its own level colours.
    bool derived = false;
    bool isoDerived = false;
    ModelClass* parentModel = nullptr;
    QList<ModelClass*> children;
    // Owned, as are the grids; zone(k) numbers them meshes first.
    QList<Mesh*> meshes;
    QList<Grid*> grids;
    std::unique_ptr<ClipPlane> clipPlane;
    // The material numbers of the shown primitives of shown meshes, sorted, from refreshMaterials.
    QList<int> materials;
    // ZoneNumbers (not positions) of the zones shown; a lone zone is shown whatever this holds.
    QList<int> shownZones;
    // The Materials panel's filter: it passes these to buildSurfaceFaces (empty keeps all).
    // prepareData rebuilds the surfaces without it.
    QList<int> shownMaterials;
    // Never null; owned unless `derived`.
    ModelTransform* transform;
    // Set by edits that invalidate the meshes' draw buffers; while it is set prepareDataForDraw
    // rebuilds them. The view and panels clear it, not prepareDataForDraw.
    bool drawDataFlag = false;
    int ijkNumbers[3] = {-1, -1, -1};
    bool drawAllPoints = false;
    QStringList functionNames;
    QStringList cellFunctionNames;
    // The line the last failed read of this model stopped at; 0 when unknown or it succeeded.
    // It travels with the model, so a load finished on another thread still reports it.
    int loadFailureLine = 0;
    // What the reader could not show or could not read (a piece of a set), one line each.
    QStringList loadNotes;

    int zoneCount() const { return meshes.size() + grids.size(); }
    // Function names, or a zone that carries vertex (cell) functions.
    bool hasVertexFunctions() const;
    bool hasCellFunctions() const;
    Zone* zone(int k) const;                 // meshes first, then grids
    bool zoneShown(const Zone& zone) const;  // in O(log n): many-zone models ask once per zone
    // The name, else the file name, else the model's address, so it is never empty.
    QString displayName() const;
    // "Name: " and "FileName: " lines for the information report, "-" for what is unset.
    QString FileName() const;
    void setParentModel(ModelClass* p);
    int descendantCount() const;
    // sceneSize, grown to hold the children as placed by their transforms.
    float radius() const;
    // The radius of the model's zones about its box centre: the size a model placed on the view
    // origin is scaled by, whatever its distance from the file's origin.
    double centredRadius() const;
    void applyColors(const ViewConfig& config);
    void clear();  // drop every zone, name, path and derived range
    void resetShownZones();

    // The setters store the switch in `view` and in every zone.
    void setViewVertices(bool on);
    // For grids 1 builds the block boundaries and 2 the surface grid lines (here, so it may take
    // long on big grids), 0 frees them and 3 keeps the lines the IJK panel added.
    void setEdgesMode(int mode);
    void setFacesMode(int mode);
    void setViewColorLines(bool on);
    void setMassSelect(bool on);
    void copySwitchesToZones();

    // The material of the picked face triangle of a mesh; -1 when the pick is no mesh face.
    int pickedFaceMaterial() const;
    // Whether any mesh has at least one primitive flagged in its `SelectedPrimitives`.
    bool hasSelectedPrimitives() const;
    // The x, y, z of the picked vertex in its zone's `Vertices`, or null when the pick is not
    // a vertex this model holds.
    double* pickedVertex();
    const double* pickedVertex() const;
    // Forgets the pick and the ruler and frees the zones' selection triangles and lists.
    void resetPick();
    void refreshMaterials();
    void makeDerived(ModelClass* source, int mode, int base);
    static void copyZoneSettings(Zone& target, const Zone& source);

    // Compacts and measures every zone, builds the mesh faces and the grids' points, edges and
    // triangles, then the model box, ranges and clip point. A failing grid is left out and the
    // rest go on; returns the first failure's code (4 or 7), else 0. Mesh builds report none.
    int prepareData();
    // Rebuilds the shown meshes' draw buffers first when drawDataFlag is set, fills the grids'
    // texture coordinates for function colouring, then compiles every shown zone through the
    // list compiler (nothing is compiled without one). GUI thread: it compiles GL lists.
    void prepareDataForDraw();
    void buildMeshDrawBuffers();  // the meshes' part of prepareDataForDraw with drawDataFlag set
    // For a model that is reported and never drawn: leaves the shown meshes as
    // buildMeshDrawBuffers would for the report (edge lines and view points pending, counted
    // from the surface faces) without building face buffers the report never reads.
    void prepareReport();
    void assignListBases();  // each zone's four lists within the model's block
    // Hands a zone's draw buffers to the compile hook: all its vertices or its view points.
    void compileZone(Zone& z, bool allPoints);
    QString pickDescription() const;
    void generateLines(int size, int period, int alpha);
    void dropColorLines();

    // 0, or 4 when memory ran out: the mesh being spliced then keeps its vertices.
    int splice(double eps);
    // The material edits change the meshes' materials and then rebuild everything for drawing
    // (prepareData and prepareDataForDraw); the IJK surface choice is dropped.
    void setSelectionMaterial(int m);
    void setSelectionMaterial(int oldMaterial, int m);
    void renumberMaterial(int oldMaterial, int m);
    // Gives meshes without materials material 0 for every primitive.
    void fillMaterialZeros();
    // `a` is 0..1 (clamped), and 1 whenever `transparent` is off. Material colouring rebuilds
    // the draw buffers, since the face colours carry the alpha.
    void setOpacity(bool transparent, double a);
    // A toggle: meshes showing border edges drop them, the others find them.
    void findBorderEdges();
    void findBorderMaterialEdges(int m);

    // Cuts and isosurfaces. Meshes are cut in place (0, 4 out of memory); grids yield a new
    // model derived from `source` (this model when null), its lists from `base`. A normal of
    // length 0 or not finite gives InvalidNormal and changes nothing.
    static constexpr int InvalidNormal = -2;
    int cutMeshes(const double P[3], const double N[3]);
    void releaseMeshCut();
    void rebuildAfterCut();
    DerivedResult cutGrids(int mode, const double P[3], const double N[3], ModelClass* source = nullptr,
                           int base = 0);
    DerivedResult smoothCutGrids(const double P[3], const double N[3], ModelClass* source = nullptr,
                                 int base = 0);
    // Meshes are cut in place and grids into a new model: code 0 with no model when only meshes
    // were cut.
    DerivedResult cutByFunctionRange(double max, double min, const Palette& palette,
                                     ModelClass* source = nullptr, int base = 0);
    DerivedResult buildIsosurfaces(const double* values, int count, ModelClass* source = nullptr,
                                   int base = 0);

    // Compiles and deletes this model's lists: the model list hands over its own when the
    // model joins it, a derived model takes its source's. Null compiles nothing. Not owned; it
    // outlives the model.
    void setListCompiler(ListCompiler* compiler) { listCompiler_ = compiler; }
    ListCompiler* listCompiler() const { return listCompiler_; }

public slots:
    // Both store `visible` and emit changeVisible; nothing is redrawn here.
    void setVisible(bool v);
    void switchVisible();

signals:
    // After every setVisible or switchVisible, even when the value did not change.
    void changeVisible();

private:
    void rebuildAfterMaterialEdit();
    // Deletes the model's 4 * zoneCount() lists from listBase through the list compiler, if any.
    void deleteOwnLists();

    ListCompiler* listCompiler_ = nullptr;
    const std::vector<int>& shownZoneSet() const;

    // `shownZones` sorted, with the list it was made from; that copy shares the list's data, so
    // any change to `shownZones` detaches it and the pointers no longer match.
    mutable QList<int> shownZonesSeen_;
    mutable std::vector<int> shownZonesSorted_;
};

// The model information report and its title line. When memory runs out the report is the
// message of code 4 and `result` (when given) receives 4, else 0.
QString modelStatistics(const ModelClass& model, int* result = nullptr);
