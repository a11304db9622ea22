/*
 * Maps each INI key, written as group/key, to a typed field of SettingsRecord with a default,
 * bounds and a direction, and moves the record to and from a file through QSettings in INI format.
 * readSettingsFile walks the table and fills each readable row from the file or from its default,
 * clamping integers and checking colours. writeSettingsFile empties the file and writes each
 * writable row. Rows reach their fields through lambdas that return void*, cast back by the row's
 * type. The window's own settings methods follow: they build the record from widgets and the view,
 * and apply it back.
 */
#include "app/settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <climits>

namespace {

// Each macro expands to a captureless lambda that returns the address of the named member. void*
// lets one table hold bool, int, QString and QStringList fields, but readValue and fieldValue cast
// by row.type, so a row's type must match its member's real type.
#define SHELL(m) [](SettingsRecord& r) -> void* { return &r.shell.m; }
#define CONFIG(m) [](SettingsRecord& r) -> void* { return &r.config.m; }

using T = SettingType;
using Io = SettingIo;

std::vector<SettingRow> buildTable() {
    // A row with these bounds takes the full int range, so qBound in readValue leaves its value as
    // it is.
    const int any0 = INT_MIN, any1 = INT_MAX;
    // View/Axes, ViewTransparent and ShowIn3D are written but never read back. Show/Axes is read
    // but never written, and writeSettingsFile clears the file first, so after one save that key
    // is gone and the next read gives it the default 1.
    return {
        {"Window", "Maximized", T::Bool, true, 0, 0, Io::ReadWrite, SHELL(maximized)},
        {"Window", "FullScreen", T::Bool, false, 0, 0, Io::ReadWrite, SHELL(fullScreen)},
        {"Window", "PositionX", T::Int, 50, any0, any1, Io::ReadWrite, SHELL(positionX)},
        {"Window", "PositionY", T::Int, 50, any0, any1, Io::ReadWrite, SHELL(positionY)},
        {"Window", "Width", T::Int, 750, 1, any1, Io::ReadWrite, SHELL(width)},
        {"Window", "Height", T::Int, 550, 1, any1, Io::ReadWrite, SHELL(height)},
        // An invalid default stands for the process's current directory at reading time.
        {"Stats", "LastFolder", T::String, QVariant(), 0, 0, Io::ReadWrite, SHELL(lastFolder)},
        {"Stats", "LastFile", T::String, QString(), 0, 0, Io::ReadWrite, SHELL(lastFile)},
        {"Stats", "RecentFiles", T::StringList, QStringList(QString()), 0, 0, Io::ReadWrite,
         SHELL(recentFiles)},
        {"View", "Point", T::Bool, true, 0, 0, Io::ReadWrite, SHELL(viewPoint)},
        {"View", "EdgesViewMode", T::Int, 0, any0, any1, Io::ReadWrite, SHELL(edgesViewMode)},
        {"View", "Axes", T::Bool, false, 0, 0, Io::WriteOnly, SHELL(axes)},
        {"View", "ViewTransparent", T::Bool, false, 0, 0, Io::WriteOnly, SHELL(viewTransparent)},
        {"View", "ShowIn3D", T::Bool, false, 0, 0, Io::WriteOnly, SHELL(showIn3D)},
        {"Show", "Axes", T::Int, 1, any0, any1, Io::ReadOnly, SHELL(showAxes)},
        {"Config", "pointThickness", T::Int, 4, 1, 30, Io::ReadWrite, CONFIG(pointThickness)},
        {"Config", "selPointThickness", T::Int, 8, 1, 30, Io::ReadWrite, CONFIG(selPointThickness)},
        {"Config", "lineThickness", T::Int, 1, 1, 20, Io::ReadWrite, CONFIG(lineThickness)},
        {"Config", "boundLineThickness", T::Int, 3, 1, 20, Io::ReadWrite, CONFIG(boundLineThickness)},
        {"Config", "axisThickness", T::Int, 1, 1, 20, Io::ReadWrite, CONFIG(axisThickness)},
        {"Config", "printingQuality", T::Int, 5, 1, 64, Io::ReadWrite, CONFIG(printingQuality)},
        {"Config", "selActiveMat", T::Bool, false, 0, 0, Io::ReadWrite, CONFIG(selActiveMat)},
        {"Config", "selAllPoints", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(selAllPoints)},
        {"Config", "selVisiblePrims", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(selVisiblePrims)},
        {"Config", "saveColorAsMat", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(saveColorAsMat)},
        {"Config", "isBSPenable", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(isBSPenable)},
        {"Config", "visOnlyOneModel", T::Bool, false, 0, 0, Io::ReadWrite, CONFIG(visOnlyOneModel)},
        {"Config", "drawAllPoints", T::Bool, false, 0, 0, Io::ReadWrite, CONFIG(drawAllPoints)},
        {"Config", "saveMatInOFF", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(saveMatInOFF)},
        {"Config", "scaleToScreen", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(scaleToScreen)},
        {"Colors", "points", T::Color, QStringLiteral("#000000"), 0, 0, Io::ReadWrite, CONFIG(points)},
        {"Colors", "edges", T::Color, QStringLiteral("#000000"), 0, 0, Io::ReadWrite, CONFIG(edges)},
        {"Colors", "background", T::Color, QStringLiteral("#D0D0D0"), 0, 0, Io::ReadWrite,
         CONFIG(background)},
        {"Colors", "frontFaces", T::Color, QStringLiteral("#0000DD"), 0, 0, Io::ReadWrite,
         CONFIG(frontFaces)},
        {"Colors", "backFaces", T::Color, QStringLiteral("#00DD00"), 0, 0, Io::ReadWrite, CONFIG(backFaces)},
        {"Colors", "boundaryEdges", T::Color, QStringLiteral("#FF0000"), 0, 0, Io::ReadWrite,
         CONFIG(boundaryEdges)},
        {"Colors", "selection", T::Color, QStringLiteral("#FFFFFF"), 0, 0, Io::ReadWrite, CONFIG(selection)},
        {"Colors", "axis", T::Color, QStringLiteral("#000000"), 0, 0, Io::ReadWrite, CONFIG(axis)},
        {"Colors", "clipPlane", T::Color, QStringLiteral("#A0A0A0"), 0, 0, Io::ReadWrite, CONFIG(clipPlane)},
        {"Colors", "selectionEdges", T::Color, QStringLiteral("#000000"), 0, 0, Io::ReadWrite,
         CONFIG(selectionEdges)},
        {"Colors", "pointCell", T::Color, QStringLiteral("#000000"), 0, 0, Io::ReadWrite, CONFIG(pointCell)},
        // The language takes 0 or 1 only; readValue maps anything else to 0.
        {"Config", "language", T::Int, 0, 0, 1, Io::ReadWrite, CONFIG(language)},
        {"Config", "autocenter", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(autocenter)},
        {"Config", "tmatrix", T::Bool, false, 0, 0, Io::ReadWrite, CONFIG(tmatrix)},
        {"Config", "neighOnFly", T::Bool, false, 0, 0, Io::ReadWrite, CONFIG(neighOnFly)},
        {"Config", "loadAsCellFunc", T::Bool, true, 0, 0, Io::ReadWrite, CONFIG(loadAsCellFunc)},
    };
}

#undef SHELL
#undef CONFIG

// For example, the pointThickness row gives "Config/pointThickness".
QString keyOf(const SettingRow& row) {
    return QLatin1String(row.group) + QLatin1Char('/') + QLatin1String(row.key);
}

// The row is matched by key alone, so any row keyed "language" gets the 0-or-1 rule in readValue,
// whatever its group.
bool isLanguageRow(const SettingRow& row) { return qstrcmp(row.key, "language") == 0; }

// A key missing from the file comes back as an invalid QVariant, and the row's default is used.
// The value already in the record is never kept, so every readable row is overwritten.
void readValue(const QSettings& file, const SettingRow& row, SettingsRecord& record) {
    void* field = row.field(record);
    const QVariant value = file.value(keyOf(row));
    switch (row.type) {
        case T::Bool:
            *static_cast<bool*>(field) = value.isValid() ? value.toBool() : row.defaultValue.toBool();
            break;
        case T::Int: {
            int v = value.isValid() ? value.toInt() : row.defaultValue.toInt();
            if (isLanguageRow(row)) {
                // Any other value falls to 0 rather than to the nearest bound: 2 gives 0 here,
                // where qBound would give 1.
                if (v != 0 && v != 1) v = 0;
            } else {
                // For example, pointThickness 50 becomes 30, and 0 becomes 1.
                v = qBound(row.minimum, v, row.maximum);
            }
            *static_cast<int*>(field) = v;
            break;
        }
        case T::String:
            if (value.isValid())
                *static_cast<QString*>(field) = value.toString();
            else
                *static_cast<QString*>(field) =
                    row.defaultValue.isValid() ? row.defaultValue.toString() : QDir::currentPath();
            break;
        case T::StringList:
            *static_cast<QStringList*>(field) =
                value.isValid() ? value.toStringList() : row.defaultValue.toStringList();
            break;
        case T::Color: {
            // A missing key gives an empty string, which fails the pattern and takes the default,
            // as does "#FFF" or a colour name.
            const QString text = value.toString();
            *static_cast<QString*>(field) = isColorText(text) ? text : row.defaultValue.toString();
            break;
        }
    }
}

// Wraps the field in a QVariant by its row type. Colours are stored as QString text, so they share
// the String case.
QVariant fieldValue(const SettingRow& row, SettingsRecord& record) {
    void* field = row.field(record);
    switch (row.type) {
        case T::Bool:
            return *static_cast<bool*>(field);
        case T::Int:
            return *static_cast<int*>(field);
        case T::String:
        case T::Color:
            return *static_cast<QString*>(field);
        case T::StringList:
            return *static_cast<QStringList*>(field);
    }
    // Reached only for a type value outside the enum.
    return QVariant();
}

}  // namespace

// The function-local static is built once, on first use, and every caller shares the same vector.
const std::vector<SettingRow>& settingsTable() {
    static const std::vector<SettingRow> table = buildTable();
    return table;
}

// The file sits in a hidden .Polyvane folder under the user's home directory.
QString defaultSettingsPath() { return QDir::homePath() + QStringLiteral("/.Polyvane/config.ini"); }

bool isColorText(const QString& text) {
    // Anchored at both ends: exactly '#' and six hex digits in either case. The pattern is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(text).hasMatch();
}

// Reads the one key directly, without the table. It gives 0 when the file reports an error and for
// any value other than 1.
int readLanguage(const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) return 0;
    const int language = file.value(QStringLiteral("Config/language"), 0).toInt();
    return language == 1 ? 1 : 0;
}

bool readSettingsFile(const QString& path, SettingsRecord& record) {
    QSettings file(path, QSettings::IniFormat);
    // This is the only false return. A file that does not exist reads as empty under QSettings, so
    // every readable row then takes its default.
    if (file.status() != QSettings::NoError) return false;
    for (const SettingRow& row : settingsTable())
        if (row.io != SettingIo::WriteOnly) readValue(file, row, record);
    return true;
}

// The record is taken non-const only because row.field needs a mutable record.
bool writeSettingsFile(const QString& path, SettingsRecord& record) {
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        qWarning() << "Settings not written: cannot read" << path;
        return false;
    }
    // Keys outside the table and read-only rows are dropped, so the file ends up holding exactly
    // the writable rows.
    file.clear();
    for (const SettingRow& row : settingsTable())
        if (row.io != SettingIo::ReadOnly) file.setValue(keyOf(row), fieldValue(row, record));
    // Write errors surface only after sync flushes, so the status is checked a second time.
    file.sync();
    if (file.status() != QSettings::NoError) {
        qWarning() << "Settings not written: cannot write" << path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The main window's side

#include <QAction>
#include <QStatusBar>

#include "app/mainwindow.h"

// The widget states are gathered here under the Act-prefixed action ids.
SettingsRecord Polyvane::currentSettings() const {
    SettingsRecord r;
    ShellSettings& s = r.shell;
    s.maximized = isMaximized();
    s.fullScreen = isFullScreen();
    s.positionX = pos().x();
    s.positionY = pos().y();
    s.width = width();
    s.height = height();
    s.lastFolder = lastFolder;
    s.lastFile = lastFile;
    s.recentFiles = recentFiles;
    // A large model that started without dots does not turn the user's preference off.
    s.viewPoint = actions_[ActViewPoint]->isChecked() || view()->verticesHeldBack();
    s.edgesViewMode = actions_[ActViewContourEdges]->isChecked()   ? 1
                      : actions_[ActViewSurfaceEdges]->isChecked() ? 2
                                                                   : 0;
    s.axes = actions_[ActShowAxes]->isChecked();
    s.viewTransparent = actions_[ActViewTransparent]->isChecked();
    s.showIn3D = actions_[ActShowIn3D]->isChecked();
    s.showAxes = view_->showAxes();
    r.config = view_->config();
    return r;
}

// When the file cannot be read, the window is left as it is. If both flags are set, maximized
// wins, and position and size apply only when neither is set.
void Polyvane::readSettings(bool offerReopenFile) {
    showStatus(tr("Load settings"));
    SettingsRecord r = currentSettings();
    if (!readSettingsFile(settingsPath_, r)) {
        clearStatus();
        return;
    }
    const ShellSettings& s = r.shell;
    if (s.maximized) {
        showMaximized();
    } else if (s.fullScreen) {
        showFullScreen();
    } else {
        move(s.positionX, s.positionY);
        resize(s.width, s.height);
    }
    lastFolder = s.lastFolder;
    lastFile = s.lastFile;
    recentFiles = s.recentFiles;
    updateRecentFileActions();
    loadViewSettings(r);
    clearStatus();
    if (offerReopenFile) offerReopen();
}

void Polyvane::loadViewSettings(const SettingsRecord& r) {
    const ShellSettings& s = r.shell;
    actions_[ActViewPoint]->setChecked(s.viewPoint);
    actions_[ActViewContourEdges]->setChecked(s.edgesViewMode == 1);
    actions_[ActViewSurfaceEdges]->setChecked(s.edgesViewMode == 2);
    // Only the low byte reaches the view: a stored 257 becomes 1.
    view_->setShowAxes(static_cast<unsigned char>(s.showAxes & 0xFF));
    view_->config() = r.config;
    view_->applyViewConfig();
    setButtonsAndPanelsState();
}

// writeSettingsFile's result is not checked, and the status text is cleared either way.
void Polyvane::writeSettings() {
    showStatus(tr("Saving settings"));
    SettingsRecord r = currentSettings();
    writeSettingsFile(settingsPath_, r);
    clearStatus();
}
