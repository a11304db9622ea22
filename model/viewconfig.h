// The view configuration shared by the view, the models, the readers and the writers.
// Defaults are the values before any settings are read; the settings file fills the rest.
#pragma once

#include <QString>

struct ViewConfig {
    int pointThickness = 4;
    int selPointThickness = 8;
    int lineThickness = 1;
    int boundLineThickness = 3;
    int axisThickness = 1;
    int printingQuality = 4;
    bool selActiveMat = false;
    bool selAllPoints = true;
    bool selVisiblePrims = false;
    bool saveColorAsMat = true;
    bool isBSPenable = false;
    bool visOnlyOneModel = false;
    bool drawAllPoints = false;
    bool saveMatInOFF = true;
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
    int language = 0;
    bool autocenter = true;
    bool tmatrix = false;
    bool neighOnFly = false;
    bool loadAsCellFunc = true;
};

// Parses "#RRGGBB" into red, green, blue in 0..1. Returns false (and leaves rgb alone) for
// anything else.
bool parseColor(const QString& text, float rgb[3]);
