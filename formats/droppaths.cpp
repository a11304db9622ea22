/*
 * Turns dropped URLs into the paths to open: a local file passes through as it is, and a local
 * folder expands one level into its readable model files in name order. The folder pass first
 * gathers the base names of its .vrt files, then drops any .cel whose base name is among them,
 * since the pair loads as one model from the .vrt.
 */
#include "formats/droppaths.h"

#include <QDir>
#include <QFileInfo>

#include "formats/formats.h"

namespace {

bool hasSuffix(const QFileInfo& entry, const char* suffix) {
    return entry.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// completeBaseName keeps everything but the last suffix, so "a.b.vrt" pairs with "a.b.cel", while
// hasSuffix compares only that last suffix.
void appendFolderFiles(const QString& folder, QStringList& out) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    QStringList vertexFiles;  // base names of the .vrt files
    for (const QFileInfo& entry : entries)
        if (hasSuffix(entry, "vrt")) vertexFiles << entry.completeBaseName();
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!isModelFile(path)) continue;
        // The pair is read from its .vrt; opening the .cel too would load the model twice.
        if (hasSuffix(entry, "cel") && vertexFiles.contains(entry.completeBaseName())) continue;
        out << path;
    }
}

}  // namespace

QStringList droppedFilesToOpen(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        if (QFileInfo(path).isDir())
            appendFolderFiles(path, out);
        else
            out << path;
    }
    return out;
}
