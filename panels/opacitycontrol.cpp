/*
 * A dock with one slider, 0 to 255, that sends its value to the view's changeOpacity on every
 * move; the slider starts from the current model's opacity.
 */
#include "panels/opacitycontrol.h"

#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "model/modelclass.h"
#include "view/glwidget.h"

OpacityControl::OpacityControl(QWidget* parent, GLWidget* view) : QDockWidget(parent), view_(view) {
    setObjectName(QStringLiteral("OpacityControl"));
    setWindowTitle(tr("Opacity"));
    setFixedSize(160, 44);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    horizontalSlider = new QSlider(Qt::Horizontal, contents);
    horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    horizontalSlider->setRange(0, 255);
    auto* box = new QVBoxLayout(contents);
    box->setContentsMargins(4, 0, 4, 0);
    box->addWidget(horizontalSlider);
    setWidget(contents);

    int start = 128;
    if (view_) {
        if (const ModelClass* m = view_->modelList().current()) {
            // E.g. opacity 0.5 gives 127. A non-finite product, or anything above 250 such as the
            // 255 of opacity 1.0, starts at 128.
            const double a = m->view.Opacity * 255;
            // A fully opaque model would make the transparent mode look like no change at all.
            start = std::isfinite(a) ? int(a) : 128;
            if (start > 250) start = 128;
        }
    }
    horizontalSlider->setValue(start);
    connect(horizontalSlider, &QSlider::valueChanged, this, &OpacityControl::ChangeView);
    // The value was set before the connection was made, so it is pushed to the view once here.
    ChangeView();
}

void OpacityControl::ChangeView() {
    if (view_) view_->changeOpacity(horizontalSlider->value());
}
