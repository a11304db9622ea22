// The view configuration shared by the view, the models, the readers and the writers.
// Defaults are the values before any settings are read; the settings file fills the rest.
#pragma once

#include <QString>

// The view owns the one in use; after changing it a caller runs the view's applyViewConfig so
// zones and the background take the colours. The settings table keeps its own default for a
// key missing from the file, which differs here in three places (printingQuality 5,
// selVisiblePrims and isBSPenable on).
struct ViewConfig {
    // Point and line sizes in pixels, as GL takes them; the settings keep points in 1..30 and
    // lines in 1..20.
    int pointThickness = 4;
    int selPointThickness = 8;
    int lineThickness = 1;
    int boundLineThickness = 3;
    int axisThickness = 1;
    // printingQuality, the three sel* choices, isBSPenable and neighOnFly are kept, edited and
    // saved; no build or frame reads them at present.
    int printingQuality = 4;
    bool selActiveMat = false;
    bool selAllPoints = true;
    bool selVisiblePrims = false;
    // Handed to the writers as save options.
    bool saveColorAsMat = true;
    bool isBSPenable = false;
    // A new model hides the others.
    bool visOnlyOneModel = false;
    // Vertex dots cover every vertex of a zone, not only the view points its build picked.
    bool drawAllPoints = false;
    bool saveMatInOFF = true;
    // Every new model is scaled to fit the view (the first always is); off, it takes the
    // current model's scale.
    bool scaleToScreen = true;
    // Colours as "#RRGGBB"; they hold the key defaults from the start, so a settings file that
    // cannot be read does not leave every model black.
    QString points = QStringLiteral("#000000");
    QString edges = QStringLiteral("#000000");
    QString background = QStringLiteral("#D0D0D0");
    QString frontFaces = QStringLiteral("#0000DD");
    QString backFaces = QStringLiteral("#00DD00");
    QString boundaryEdges = QStringLiteral("#FF0000");
    QString selection = QStringLiteral("#FFFFFF");
    QString axis = QStringLiteral("#000000");
    QString clipPlane = QStringLiteral("#A0A0A0");
    QString selectionEdges = QStringLiteral("#000000");
    QString pointCell = QStringLiteral("#000000");
    // 0 or 1; the settings map anything else to 0.
    int language = 0;
    // A new model is centred, unless tmatrix copies the current model's transform to it.
    bool autocenter = true;
    bool tmatrix = false;
    bool neighOnFly = false;
    // Readers that meet cell data load it as cell functions rather than as materials.
    bool loadAsCellFunc = true;
};

// Parses "#RRGGBB" into red, green, blue in 0..1. Returns false (and leaves rgb alone) for
// anything else.
bool parseColor(const QString& text, float rgb[3]);
