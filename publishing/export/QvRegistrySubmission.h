#pragma once
// One registration of the open profile with a registry by its web form: the template filled with
// the target's defaults and the registry XML, posted, and the identifier read from the reply.

#include <QString>
#include <QStringList>

class QvFormPoster;
class QvRegistrationNotice;

// One of the two registries: 1 the public one, 2 the local one.
struct QvRegistryTarget {
    QString address;       // the post address; may carry a password, never shown
    QString templatePath;  // the request template file
    QString defaults;      // comma list of "name=value"
    int target = 1;
};

// The profile as the registry receives it.
struct QvRegistryProfile {
    QString specName;
    QString messageType;
    QString eventType;
    QString version;
    QString registryXml;  // the report editor's text
};

// Posts the filled template and keeps notice told; the registry identifier of the reply, empty
// for none (a time-out, a failure or any other reply). date fills "__date__".
QString PostRegistryForm(const QvRegistryTarget& target, const QvRegistryProfile& profile, QvRegistrationNotice& notice,
                         QvFormPoster& poster, const QString& date);

// The registrations the report tab's registry button offers once the registry XML is ready: the
// export commands offer it through the frame.
class QvRegistryPosting {
public:
    virtual ~QvRegistryPosting() = default;
    // Asks which registries to post registryXml to and posts it; returns when every post ended.
    virtual void offerRegistration(const QString& registryXml) = 0;
    // True while a post waits for its registry.
    virtual bool pending() const = 0;
};
