/*
 * Maps result codes to message texts and carries a failure line and a failed file name from where
 * a read or write fails to the code that reports it. The table holds untranslated source text
 * marked with QT_TRANSLATE_NOOP; loadResultMessage translates it under the "MainWindow" context
 * only when shown. Each per-thread slot is written by its note function and read once by its take
 * function, which resets it.
 */
#include "formats/loadresult.h"

#include <QCoreApplication>

namespace {
const char* const kMessages[] = {
    "",
    QT_TRANSLATE_NOOP("MainWindow", "Unknown error open file."),
    QT_TRANSLATE_NOOP("MainWindow", "Error opening file."),
    QT_TRANSLATE_NOOP("MainWindow", "Error filetype."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: there is no memory."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: there are less than two points in the face."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: the file is unexpectedly ended."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: there is no points in file."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: cannot read this type of primitives."),
    QT_TRANSLATE_NOOP("MainWindow", "Error: trying to save more than one block in OFF/MESH."),
};
}  // namespace

// The bound must match the table's ten entries; negative codes and codes above 9 get the empty
// text, as 0 does.
const char* loadResultText(int code) { return code >= 0 && code <= 9 ? kMessages[code] : ""; }

namespace {
thread_local int failureLine = 0;
thread_local QString failedFile;
}  // namespace

void noteFailedFile(const QString& path) { failedFile = path; }

QString takeFailedFile() {
    QString path;
    // Swapping leaves the slot empty, so a later save that notes nothing falls back to its own
    // target.
    path.swap(failedFile);
    return path;
}

QString failedSaveText(const QString& target, const QString& message) {
    const QString failed = takeFailedFile();
    return (failed.isEmpty() ? target : failed) + QStringLiteral(": ") + message;
}

void noteFailureLine(int line) { failureLine = line; }

int takeFailureLine() {
    const int line = failureLine;
    failureLine = 0;
    return line;
}

QString failedLoadText(const QString& file, const QString& message, int line) {
    if (message.isEmpty()) return QString();
    QString text = file + QStringLiteral(": ") + message;
    if (line > 0) text += QLatin1Char(' ') + QCoreApplication::translate("MainWindow", "(line %1)").arg(line);
    return text;
}

QString loadResultMessage(int code) {
    const char* text = loadResultText(code);
    return *text ? QCoreApplication::translate("MainWindow", text) : QString();
}
