#pragma once
// The registrations of the open profile with the public and the local registry by their web
// forms, as the report tab's registry button offers them: the choice of registries, one notice
// window per post, and the identifier the public registry returns kept as the profile's HL7 OID.
// A failed post, or a reply that comes after its profile was dropped, changes nothing.

#include "publishing/export/QvRegistrySubmission.h"

#include <QObject>

class QvFormPoster;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class TQVNSettings;

class QvRegistryUploads : public QObject, public QvRegistryPosting {
    Q_OBJECT
public:
    QvRegistryUploads(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                      QObject* parent = nullptr);
    ~QvRegistryUploads() override;

    void offerRegistration(const QString& registryXml) override;
    bool pending() const override { return pending_; }
    QvFormPoster& poster() const { return *poster_; }

private:
    // One post with its notice; the identifier returned.
    QString post(const QvRegistryTarget& target, const QvRegistryProfile& profile);
    QvRegistryProfile shownProfile(const QString& registryXml) const;

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvIniFile& ini_;
    QvFormPoster* poster_;
    bool pending_ = false;
    // Counts the profiles dropped: a reply is kept only for the profile it was asked for.
    int dropped_ = 0;
};
