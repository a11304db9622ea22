/*
 * Paints the colour legend onto the dock's contents widget from an event filter. It reads the
 * view's palette and the current model's chosen function on every repaint and caches nothing, so
 * FunctionControl shows a new function simply by calling update() on the panel.
 */
#include "panels/gradientcontrol.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

GradientControl::GradientControl(QWidget* parent, GLWidget* view) : QDockWidget(parent), view_(view) {
    setObjectName(QStringLiteral("GradientControl"));
    setWindowTitle(tr("Gradient"));
    setFixedSize(160, 250);
    contents_ = new QWidget(this);
    contents_->setObjectName(QStringLiteral("dockWidgetContents"));
    // The drawing needs 250 pixels of height under the title bar; the panel grows to hold it.
    contents_->setMinimumSize(160, 250);
    // The filter is how painting reaches the contents widget, which does no painting of its own
    // here.
    contents_->installEventFilter(this);
    setWidget(contents_);
}

bool GradientControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == contents_ && event->type() == QEvent::Paint) paintLegend(contents_);
    // The event is passed on after the legend is painted.
    return QDockWidget::eventFilter(watched, event);
}

void GradientControl::paintLegend(QWidget* target) {
    if (!view_) return;
    const ModelClass* m = view_->modelList().current();
    // With no model, or functionLocation 0, the contents stay blank.
    if (!m || m->functionLocation == 0) return;
    const Palette& p = view_->colorPalette();
    const int size = p.size;
    // At least two entries and four bytes per entry are needed; one entry would divide by zero in
    // the stop below.
    if (size < 2 || p.rgba.size() < size_t(size) * 4) return;

    QPainter painter(target);
    QLinearGradient gradient(0, 25, 0, 225);
    // The top is the last entry, the highest value.
    for (int i = 0; i < size; ++i) {
        const unsigned char* c = &p.rgba[size_t(i) * 4];
        // Example with 5 entries: entry 0 sits at stop 1.0 (y 225, the bottom) and entry 4 at stop
        // 0.0 (y 25, the top).
        gradient.setColorAt(double(size - i - 1) / double(size - 1), QColor(c[0], c[1], c[2], 255));
    }
    painter.fillRect(QRect(QPoint(2, 25), QPoint(31, 224)), gradient);

    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    // White marks go at the top, bottom and middle of the bar, then short ticks every 16.6 pixels
    // in each half: y 41, 57, 74, 90, 107 and 141, 157, 174, 190, 207.
    painter.drawRect(QRect(QPoint(32, 25), QPoint(41, 27)));
    painter.drawRect(QRect(QPoint(32, 222), QPoint(41, 224)));
    painter.drawRect(QRect(QPoint(32, 124), QPoint(41, 125)));
    for (int i = 0; i < 5; ++i) {
        for (int base : {41, 141}) {
            const int y = int(std::floor(i * 16.6)) + base;
            painter.drawRect(QRect(QPoint(32, y), QPoint(36, y)));
        }
    }

    const bool cells = m->functionLocation == 2;
    const std::vector<float>& mins = cells ? m->cellFunctionsMin : m->functionsMin;
    const std::vector<float>& maxs = cells ? m->cellFunctionsMax : m->functionsMax;
    const QStringList& names = cells ? m->cellFunctionNames : m->functionNames;
    const int f = m->currentFunction;
    // A function index out of range leaves the bar and ticks without values.
    if (f < 0 || size_t(f) >= mins.size() || size_t(f) >= maxs.size()) return;
    const double vmax = maxs[size_t(f)], vmin = mins[size_t(f)];
    // Five inner labels split the range into sixths: for 0 to 6 they read 5, 4, 3, 2, 1 at y 58,
    // 91, 124, 158, 191.
    for (int i = 1; i <= 5; ++i)
        painter.drawText(45, int(std::floor(i * 33.3)) + 25,
                         QString::number(vmax - i * (vmax - vmin) / 6, 'g', 6));
    QFont bold(QStringLiteral("Arial"), 12);
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(45, 35, QString::number(vmax, 'g', 6));
    painter.drawText(45, 230, QString::number(vmin, 'g', 6));
    QFont title(QStringLiteral("Arial"), 14);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(2, 20, names.value(f));
}
