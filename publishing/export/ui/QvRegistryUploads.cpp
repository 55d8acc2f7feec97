/*
 * Lets the user register the shown profile with the public and the local registry.
 * offerRegistration asks which registries to use through TfAutoReg and checks that a specification
 * name is present. It then posts each chosen target through PostRegistryForm, and each post gets
 * its own TfRegNote window. pending_ is true while the posts run. The identifier the public post
 * returns is written to the header's HL7OID only if, during the post, no document was dropped or
 * discarded and the current header stayed the same.
 */
#include "publishing/export/ui/QvRegistryUploads.h"

#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"
#include "publishing/export/QvFormPoster.h"
#include "publishing/export/ui/TfAutoReg.h"
#include "publishing/export/ui/TfRegNote.h"

#include <QDate>
#include <QLocale>
#include <QPointer>

namespace {

// The notice as the post sees it: a window the user may close while the post waits.
class NoticeRef : public QvRegistrationNotice {
public:
    // The note is created with WA_DeleteOnClose, so the user may close it in the middle of a post.
    // QPointer then reads null, and each call checks for that instead of touching a freed window.
    explicit NoticeRef(TfRegNote* note) : note_(note) {}
    void setRegistration(const QString& registry, const QString& profile) override {
        if (note_)
            note_->setRegistration(registry, profile);
    }
    void setStatus(Status status, const QString& detail) override {
        if (note_)
            note_->setStatus(status, detail);
    }
    QString showReply(const QByteArray& body, const QString& contentType) override {
        // With the window gone the reply still has to be read, so the static replyText gives the
        // same text showReply would have returned.
        return note_ ? note_->showReply(body, contentType) : TfRegNote::replyText(body, contentType);
    }

private:
    QPointer<TfRegNote> note_;
};

// Sets a flag for the life of the scope.
class PendingScope {
public:
    explicit PendingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~PendingScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

QvRegistryUploads::QvRegistryUploads(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                                     QvIniFile& ini, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), ini_(ini),
      poster_(new QvFormPoster(this)) {
    // Every drop or discard raises the counter. offerRegistration compares it before and after a
    // post to detect that the profile was replaced while the post waited.
    connect(&frame, &QvMainFrame::documentDropped, this, [this] { ++dropped_; });
    connect(&frame, &QvMainFrame::documentDiscarded, this, [this] { ++dropped_; });
}

QvRegistryUploads::~QvRegistryUploads() = default;

QvRegistryProfile QvRegistryUploads::shownProfile(const QString& registryXml) const {
    const QvShownHeader shown = frame_.shownHeader();
    const TMsgStats* header = document_.CurrentHeader();
    return {shown.specName, shown.messageType, shown.eventType, header ? header->Version : QString(), registryXml};
}

void QvRegistryUploads::offerRegistration(const QString& registryXml) {
    // The concatenation is empty only when both addresses are empty, so there is nothing to offer.
    // pending_ refuses a second offer while an earlier one is still posting.
    if (pending_ || (settings_.URLRegistryAuto + settings_.URLLocRegistryAuto).isEmpty())
        return;
    TfAutoReg choice(settings_.URLRegistryAuto, settings_.URLLocRegistryAuto, frame_.dialogParent());
    QvFormStorage::keepPlacement(ini_, &choice, QStringLiteral("fAutoReg\\"),
                                 QvFormStorage::Keep::Size | QvFormStorage::Keep::State);
    if (frame_.execDialog(choice) != QDialog::Accepted)
        return;
    const QvRegistryProfile profile = shownProfile(registryXml);
    // The name is read from the shown header after the dialog closes, so the check covers what the
    // user has typed by then.
    if (profile.specName.isEmpty()) {
        frame_.prompter().beep();
        frame_.prompter().showMessage(QStringLiteral("Specification name (as a minimum) required to register profile"));
        frame_.showProfilePage();
        return;
    }
    // pending_ stays true across both posts and is reset by the destructor on every return path.
    const PendingScope pending(pending_);
    if (choice.registerPublic()) {
        TMsgStats* header = document_.CurrentHeader();
        // Both the drop counter and the header pointer are taken before the post. For example, if
        // the user discards the profile mid-post, dropped_ moves from 0 to 1, the check fails, and
        // the returned id is dropped.
        const int dropped = dropped_;
        const QString id = post({settings_.URLRegistryAuto, settings_.RegTemplate, settings_.RegDefaults, 1}, profile);
        if (!id.isEmpty() && dropped == dropped_ && header == document_.CurrentHeader() && header) {
            header->HL7OID = id;
            frame_.markModified();
        }
    }
    // The local post runs whether or not the public post returned an id, and its result is not
    // kept.
    if (choice.registerLocal())
        post({settings_.URLLocRegistryAuto, settings_.LocRegTemplate, settings_.LocRegDefaults, 2}, profile);
}

QString QvRegistryUploads::post(const QvRegistryTarget& target, const QvRegistryProfile& profile) {
    // The note has no parent and is freed only when the user closes it, so it can outlive this
    // call.
    auto* note = new TfRegNote(frame_.dialogParent(), target.target);
    note->show();
    NoticeRef notice(note);
    // The date goes into the form in the system locale's short format.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    return PostRegistryForm(target, profile, notice, *poster_, date);
}
