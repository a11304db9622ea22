// The settings file: every key declared once in a table that reading and writing both walk.
// The file path is always a parameter, so tests point it at a temporary folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>
#include <vector>

#include "model/viewconfig.h"

// The window, file and view-toggle values kept in the file besides `ViewConfig`.
struct ShellSettings {
    bool maximized = true;
    bool fullScreen = false;
    int positionX = 50;
    int positionY = 50;
    int width = 750;
    int height = 550;
    QString lastFolder;
    QString lastFile;
    QStringList recentFiles;
    bool viewPoint = true;
    int edgesViewMode = 0;  // 1 contour edges, 2 surface edges, anything else none
    bool axes = false;      // written from Show Axes, never read back
    bool viewTransparent = false;
    bool showIn3D = false;
    int showAxes = 1;  // [Show] Axes: read into the view's axes flag, never written
};

struct SettingsRecord {
    ShellSettings shell;
    ViewConfig config;
};

enum class SettingType { Bool, Int, String, StringList, Color };

enum class SettingIo { ReadWrite, ReadOnly, WriteOnly };

// Where a row's value lives in the record; the alternative is the value's own type (a colour is
// a QString).
using SettingField = std::variant<bool& (*)(SettingsRecord&), int& (*)(SettingsRecord&),
                                  QString& (*)(SettingsRecord&), QStringList& (*)(SettingsRecord&)>;

struct SettingRow {
    const char* group;
    const char* key;
    SettingType type;
    QVariant defaultValue;  // when the key is missing (or, for a colour, malformed)
    int minimum;            // integers are clamped to [minimum, maximum]
    int maximum;
    SettingIo io;
    SettingField field;
};

const std::vector<SettingRow>& settingsTable();

// Home directory + "/.Polyvane/config.ini".
QString defaultSettingsPath();
// [Config] language of the file: 0 or 1, 0 for anything else or an unreadable file.
int readLanguage(const QString& path);
// Fills `record` from the file. False when the file exists but cannot be read or parsed; then
// `record` is left untouched. A missing file gives every key its default.
bool readSettingsFile(const QString& path, SettingsRecord& record);
// Replaces the whole file by `record`. False (with a warning on the debug channel) when the
// file cannot be opened or written.
bool writeSettingsFile(const QString& path, SettingsRecord& record);
// "#" followed by six hexadecimal digits.
bool isColorText(const QString& text);
