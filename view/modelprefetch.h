// The model named on the command line is read on a worker thread while the main window is
// being built; the view takes it over when it loads that file.
#pragma once

#include <QString>

class ModelClass;
struct ViewConfig;

namespace ModelPrefetch {
// Reads and prepares path in the background. The model object is created here, on the
// calling thread, so it belongs to the GUI thread like every other model.
void start(const QString& path, const ViewConfig& config);
// Ends any prefetch. Returns its model, prepared and with its mesh draw buffers, when it was
// started for path (its read result in *result); otherwise discards it and returns null.
ModelClass* take(const QString& path, int* result);
}  // namespace ModelPrefetch
