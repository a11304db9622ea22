// Which files a drop on the view opens.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// The local paths to open for dropped `urls`, in order. URLs that are not local files are
// ignored. A dropped file is kept whatever its extension, so the loader can say why it cannot
// read it. A dropped folder gives its readable files (not its sub-folders) in name order,
// only those the reader table accepts, and a ".cel" only when no ".vrt" of the same base name
// is beside it (the pair is one model, opened from the ".vrt"). Empty when nothing is left.
QStringList droppedFilesToOpen(const QList<QUrl>& urls);
