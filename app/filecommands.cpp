/*
 * Runs the File menu commands of the Polyvane window: opening and reopening files, the recent file
 * list, saving in a chosen format and the model information box. Opening paths all end in
 * loadFile, which records the file in the recent list, asks the view to load it and syncs the view
 * toggles with the loaded model. Callers set lastFile and lastFolder first, because loadFile
 * records lastFile and the next file dialog starts in lastFolder. Every question and message goes
 * through dialogs_, so the prompts can be replaced.
 */
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "app/mainwindow.h"
#include "formats/formats.h"
#include "formats/loadresult.h"
#include "model/modelclass.h"
#include "panels/objectscontrol.h"
#include "view/modelprefetch.h"

namespace {

// The wait cursor for exactly the lifetime of a command, whichever way it returns.
class WaitCursor {
public:
    // Sets the wait cursor when created. release() restores it at most once, because active_ turns
    // false, so releasing early and then destroying the object restores the cursor only once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

}  // namespace

// A cancelled dialog yields an empty list, so nothing is loaded and only the status text is
// cleared.
void Polyvane::openFile() {
    qDebug() << "Polyvane::openFile()";
    showStatus(tr("Opening file"));
    openFiles(dialogs_.openFileNames(this, tr("Open File"), lastFolder, openDialogFilter()));
    clearStatus();
}

// lastFile is set before loadFile because loadFile adds lastFile, not its argument, to the recent
// list.
void Polyvane::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        lastFile = path;
        lastFolder = QFileInfo(path).absolutePath();
        loadFile(path);
        clearStatus();
    }
}

// Reads the settings file into a record of its own so the model can start loading with the saved
// view config before any window exists. main calls this for the last command-line path.
void prefetchModel(const QString& settingsPath, const QString& path) {
    SettingsRecord early;
    readSettingsFile(settingsPath, early);
    ModelPrefetch::start(path, early.config);
}

bool Polyvane::loadFile(const QString& path) {
    showStatus(tr("Loading file..."));
    WaitCursor wait;
    // Records lastFile, which the callers here set to path beforehand, before the load can fail. A
    // file that fails to open still enters the recent list, unless it no longer exists.
    addRecentFile(lastFile);
    int line = 0;
    // A nonzero result is an error code that loadResultMessage turns into text. line receives the
    // position the loader reports.
    const int result = view_->loadModel(path, &line);
    if (result != 0) {
        setWindowTitle(programTitle());
        // The box waits for the user: no wait cursor over it.
        wait.release();
        dialogs_.show(ShellDialogs::Kind::LoadError, nullptr, QString(),
                      failedLoadText(QDir::toNativeSeparators(path), loadResultMessage(result), line));
        return false;
    }
    lastFile = path;
    const ModelClass* model = view_->modelList().current();
    // Syncs the toolbar toggles with the current model: a nonzero ViewVertices checks View
    // Vertices, EdgesMode 1 checks contour edges and EdgesMode 2 checks surface edges.
    actions_[ActionId::ViewPoint]->setChecked(model->view.ViewVertices != 0);
    actions_[ActionId::ViewContourEdges]->setChecked(model->view.EdgesMode == 1);
    actions_[ActionId::ViewSurfaceEdges]->setChecked(model->view.EdgesMode == 2);
    view_->update();
    return true;
}

// Returns without asking when there is no last file or it no longer exists on disk.
void Polyvane::offerReopen() {
    if (lastFile.isEmpty() || !QFileInfo::exists(lastFile)) return;
    lastFolder = QFileInfo(lastFile).absolutePath();
    if (dialogs_.ask(this, tr("Do you want to reopen the last file?"), lastFile)) loadFile(lastFile);
    clearStatus();
}

void Polyvane::refreshFile() {
    if (lastFile.isEmpty()) return;
    const QString path = lastFile;
    ModelListClass& list = view_->modelList();
    // Only the newest top-level model read from that file goes, with what was derived from it.
    for (int i = list.count() - 1; i > 0; --i) {
        ModelClass* m = list.at(i);
        if (m->parentModel != list.root() || m->fileName != path) continue;
        const int descendants = m->descendantCount();
        view_->makeCurrent();
        list.removeAt(i);
        // e is 1 when the removed model was the last entry. For example, with i = 4, no
        // descendants and 4 entries left, the current index becomes min(4 - 1 - 0, 3) = 3, the new
        // last entry.
        const int e = i == list.count() ? 1 : 0;
        list.setCurrent(std::max(0, std::min(i - e - descendants, list.count() - 1)));
        break;
    }
    lastFile = path;
    showStatus(tr("Reopening file"));
    loadFile(path);
    clearStatus();
}

void Polyvane::closeFile() {
    deleteSelected();
    view_->update();
}

// The path comes from the data that updateRecentFileActions stored on the triggered action.
void Polyvane::openRecentFile() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    const QString path = action->data().toString();
    lastFile = path;
    lastFolder = QFileInfo(path).absolutePath();
    loadFile(path);
    clearStatus();
}

// pendingRecentFile is set even for an empty path. A path that is already listed moves to the
// front, so [a, b, c] plus b gives [b, a, c].
void Polyvane::addRecentFile(const QString& path) {
    pendingRecentFile = path;
    if (path.isEmpty()) return;
    recentFiles.removeAll(path);
    recentFiles.prepend(path);
    updateRecentFileActions();
}

// Paths that no longer exist are pruned from the back so that removeAt does not shift entries
// still to be checked. Entries beyond MaxRecentFiles stay in recentFiles but get no visible
// action.
void Polyvane::updateRecentFileActions() {
    for (int i = recentFiles.size() - 1; i >= 0; --i)
        if (!QFileInfo::exists(recentFiles[i])) recentFiles.removeAt(i);
    for (int i = 0; i < MaxRecentFiles; ++i) {
        QAction* a = recentFileActions_[i];
        if (i < recentFiles.size()) {
            a->setText(recentFiles[i]);
            a->setData(recentFiles[i]);
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
    recentSeparator_->setVisible(!recentFiles.isEmpty());
    menuRecentFiles_->setEnabled(!recentFiles.isEmpty());
}

void Polyvane::clearRecentFileList() {
    recentFiles.clear();
    updateRecentFileActions();
}

void Polyvane::saveAs(QString format, bool isBinary) {
    showStatus(tr("Saving file"));
    const QString name = dialogs_.saveFileName(this, tr("Save file As..."), lastFolder, format);
    if (name.isEmpty()) {
        clearStatus();
        return;
    }
    const ModelListClass& list = view_->modelList();
    // Checked after the name is chosen: index 0, or a current model with no zones, counts as no
    // selected model.
    if (list.currentIndex() == 0 || list.current()->zoneCount() == 0) {
        dialogs_.show(ShellDialogs::Kind::Warning, this, QString(), tr("There is no selected model."));
        clearStatus();
        return;
    }
    // The dialog asked about the chosen name only; the writer may write another one.
    if (const WriterEntry* writer = findWriterByTag(format)) {
        // The name the writer actually produces may differ from the chosen one. Only then is the
        // user asked about replacing an existing file, and a No cancels the save.
        const QString written = savedFileName(*writer, name);
        if (written != name && QFileInfo::exists(written) &&
            !dialogs_.ask(this, tr("Save file As..."),
                          tr("%1 already exists.\nDo you want to replace it?").arg(written))) {
            clearStatus();
            return;
        }
    }
    const int result = view_->saveModelFile(format, name, isBinary);
    if (result != 0) {
        dialogs_.show(ShellDialogs::Kind::Warning, this, QString(), loadResultMessage(result));
    } else if (const WriterEntry* writer = findWriterByTag(format)) {
        // Saved, but the format may not hold all of the model: say what stayed behind.
        SaveOptions options;
        options.saveColorAsMat = view_->config().saveColorAsMat;
        options.saveMatInOFF = view_->config().saveMatInOFF;
        options.binary = isBinary;
        // Uses the same binary and material options as the save, so the warning describes what
        // this file lacks.
        const QString lost = saveLossWarning(*writer, options, *list.current());
        if (!lost.isEmpty()) dialogs_.show(ShellDialogs::Kind::Warning, this, QString(), lost);
    }
    clearStatus();
}

namespace {
// The save dialog's filter of the writer tagged `tag`, as the writer table gives it.
QString saveFilter(const char* tag) {
    const WriterEntry* writer = findWriterByTag(QLatin1String(tag));
    return writer ? QLatin1String(writer->filter) : QString();
}
}  // namespace

// The one-argument calls use saveAs's default for isBinary.
void Polyvane::saveAsMESH() { saveAs(saveFilter("MESH")); }
void Polyvane::saveAsOFF() { saveAs(saveFilter("OFF")); }
void Polyvane::saveAsVTK() { saveAs(saveFilter("VTK")); }
void Polyvane::saveAsOBJ() { saveAs(saveFilter("OBJ")); }
void Polyvane::saveAsPLY() { saveAs(saveFilter("PLY")); }
void Polyvane::saveAsDAT() { saveAs(saveFilter("DAT")); }
// The two STL commands share one filter and differ only in the binary flag.
void Polyvane::saveAsTextSTL() { saveAs(saveFilter("STL"), false); }
void Polyvane::saveAsBinarySTL() { saveAs(saveFilter("STL"), true); }
void Polyvane::saveAsStarCD() { saveAs(saveFilter("StarCD")); }

// modelInfo fills title through its reference parameter while returning the report text.
void Polyvane::model_info() {
    QString title;
    const QString text = view_->modelInfo(title);
    dialogs_.show(ShellDialogs::Kind::Info, this, title, text);
}
