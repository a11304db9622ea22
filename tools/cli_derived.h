// Batch commands of polyvane-cli that derive a model: plane cuts and isosurfaces. Each takes
// the arguments after its command word and returns the exit status (0 success, 1 failure,
// 2 usage error).
#pragma once

#include <QStringList>

// cut IN OUT --point X,Y,Z --normal X,Y,Z [--smooth] [--force]
int runCut(const QStringList& args);
// isosurface IN OUT (--values V1,V2,... | --count N) [--function NAME] [--force]
int runIsosurface(const QStringList& args);
