/*
 * Loads a profile file read-only into the viewed profile: it opens the compound file, reads its
 * element tree and its MsgStats header, then releases the file. LoadViewedProfile sets the order
 * of these steps. LoadMessageTree and LoadProfileHeader each report their own failure through the
 * prompter and leave their part empty, so a load that opened the file still counts as done.
 * BusyScope keeps the busy state on for the whole load, also when an exception leaves it.
 */
#include "viewer/QvViewedProfile.h"

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

namespace {

QvPrompter& prompter() { return QvPrompter::current(); }

// The hourglass of a load, restored also when an error passes through.
class BusyScope {
public:
    BusyScope() { prompter().setBusy(true); }
    ~BusyScope() { prompter().setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

QvViewedProfile::QvViewedProfile() = default;

// The tree does not own its elements, so they are freed here.
QvViewedProfile::~QvViewedProfile() { QvProfileTree::clear(tree_); }

void QvViewedProfile::clear() {
    QvProfileTree::clear(tree_);
    header_.reset();
    path_.clear();
    shown_ = false;
}

void NormalizeApostrophes(TMsgElement& element) {
    QString name = element.Name();
    // A name with neither character is left as it is, and SetName is not called.
    if (!name.contains(QChar(0x2019)) && !name.contains(QChar(0x00B4)))
        return;
    name.replace(QChar(0x2019), u'\'').replace(QChar(0x00B4), u'\'');
    element.SetName(name);
}

bool LoadMessageTree(const QvStorageRef& storage, QvTree& tree) {
    QvProfileFile::QvTreeReadRules rules;
    rules.missingStreamLeavesNode = true;
    rules.afterRead = [](TMEField& element) {
        element.SetIgnoreCardinalityRules(false);
        NormalizeApostrophes(element);
    };
    QvProfileFile::QvTreeReadStop stop;
    QvProfileFile::QvTreeRead read;
    // The catch ends the update before rethrowing, so an exception never leaves the tree inside an
    // update.
    tree.beginUpdate();
    try {
        read = QvProfileFile::readTreeParts(storage, tree, rules, nullptr, stop);
    } catch (...) {
        tree.endUpdate();
        throw;
    }
    tree.endUpdate();
    // Resets the prompter's progress after the read, whatever its outcome.
    prompter().setProgress(0, 0);
    switch (read) {
    case QvProfileFile::QvTreeRead::NoTree:
        prompter().showMessage(QStringLiteral("Corrupted Message File"));
        return false;
    case QvProfileFile::QvTreeRead::Failed:
        // A broken outline stops before any element is read: its reader's message says it all.
        if (stop.where == QvProfilePart::Tree)
            prompter().showMessage(stop.reason);
        else
            prompter().showMessage(QStringLiteral("Error restoring message def: ") + stop.reason +
                                   QStringLiteral("\roperating on:") + stop.where);
        return false;
    case QvProfileFile::QvTreeRead::Read:
        break;
    }
    return true;
}

std::unique_ptr<TMsgStats> LoadProfileHeader(const QvStorageRef& storage) {
    auto header = std::make_unique<TMsgStats>();
    try {
        const TOleStreamPtr stream = OpenStreamEx(storage, QvProfilePart::MsgStats, true);
        header->LoadFromStream(*stream);
    } catch (const QvError&) {
        return nullptr;  // the storage layer has shown its message
    }
    // An empty encoding list falls back to ER7.
    if (header->EncodeList.isEmpty())
        header->EncodeList = QStringLiteral("ER7");
    return header;
}

bool LoadViewedProfile(const QString& path, QvViewedProfile& profile) {
    QvStorageRef root;
    // A path that is no compound file leaves root empty, just as an open that throws does. Both
    // cases end in the same message.
    try {
        if (QvCompoundFile::isCompoundFile(path))
            root = QvCompoundFile::open(path, QvStorage::Access::ReadOnly);
    } catch (const QvStorageError&) {
        root.reset();
    }
    if (!root) {
        prompter().beep();
        prompter().showMessage(QStringLiteral("File: ") + path + QStringLiteral("\ris no longer available."));
        return false;
    }
    // The previous profile is cleared only after the open succeeded, so a failed open keeps what
    // was shown.
    BusyScope busy;
    profile.clear();
    profile.path_ = path;
    profile.shown_ = true;
    // The result is not used: a failure has already shown its message, and the load still returns
    // true.
    LoadMessageTree(root, profile.tree_);
    profile.header_ = LoadProfileHeader(root);
    // Released at once: the file is held only for the load.
    root.reset();
    return true;
}
