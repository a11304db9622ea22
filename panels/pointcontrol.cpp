/*
 * A dock with X, Y and Z line edits and a Save button. setPoint fills the edits, and Save or
 * Return in any edit sends all three values to the view's changePointAttr.
 */
#include "panels/pointcontrol.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "view/glwidget.h"

PointControl::PointControl(QWidget* parent, GLWidget* view) : QDockWidget(parent), view_(view) {
    setObjectName(QStringLiteral("PointControl"));
    setWindowTitle(tr("Point control"));
    setFixedSize(160, 110);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto* grid = new QGridLayout(contents);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    const char* labelNames[3] = {"label", "label_2", "label_3"};
    const QString labelTexts[3] = {tr("X:"), tr("Y:"), tr("Z:")};
    // These object names matter: connectSlotsByName below wires the on_ slots by them, so renaming
    // a widget silently unhooks its slot.
    const char* editNames[3] = {"lnEd_X", "lnEd_Y", "lnEd_Z"};
    QLineEdit** edits[3] = {&lnEd_X, &lnEd_Y, &lnEd_Z};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labelTexts[i], contents);
        label->setObjectName(QLatin1String(labelNames[i]));
        label->setFont(bold);
        *edits[i] = new QLineEdit(contents);
        (*edits[i])->setObjectName(QLatin1String(editNames[i]));
        grid->addWidget(label, i, 0);
        grid->addWidget(*edits[i], i, 1);
    }
    pushButton = new QPushButton(tr("Save"), contents);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    grid->addWidget(pushButton, 3, 1);
    setWidget(contents);
    QMetaObject::connectSlotsByName(this);
}

void PointControl::setPoint(float x, float y, float z) {
    lnEd_X->setText(QString::number(double(x), 'g', 6));
    lnEd_Y->setText(QString::number(double(y), 'g', 6));
    lnEd_Z->setText(QString::number(double(z), 'g', 6));
}

void PointControl::on_pushButton_clicked() {
    if (!view_) return;
    // A typing slip must not send the vertex to 0: such a field keeps the coordinate it had.
    auto read = [](const QLineEdit* edit) {
        bool ok = false;
        // Text is trimmed and parsed independently of locale: " 1.5 " gives 1.5, while "1,5", an
        // empty field or a non-finite reading gives NaN, which marks the coordinate to keep.
        const double v = edit->text().trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : std::nan("");
    };
    const double z = read(lnEd_Z), y = read(lnEd_Y), x = read(lnEd_X);
    view_->changePointAttr(x, y, z);
}

// Return in any edit saves all three fields, not just that one.
void PointControl::on_lnEd_X_returnPressed() { on_pushButton_clicked(); }
void PointControl::on_lnEd_Y_returnPressed() { on_pushButton_clicked(); }
void PointControl::on_lnEd_Z_returnPressed() { on_pushButton_clicked(); }
