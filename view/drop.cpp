// Files and folders dropped from a file manager.
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include "formats/droppaths.h"
#include "view/glwidget.h"

void GLWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) event->acceptProposedAction();
}

void GLWidget::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedFilesToOpen(event->mimeData()->urls());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    for (const QString& path : paths) qDebug() << path;
    // Loading may open message boxes: not inside the drop, where the drag source still waits.
    QTimer::singleShot(0, this, [this, paths] { emit filesDropped(paths); });
}
