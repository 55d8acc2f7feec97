#pragma once
// The two profiles of the validation service tests, written as profile files: an ADT^A01 of MSH
// and PID whose Patient Name (PID-5) is required; profile A also requires the Patient Identifier
// List (PID-3), profile B does not. So a message lacking PID-3 fails against A and passes B, and
// one lacking PID-3 and PID-5 has exactly two findings against A.

#include "engine/profile/ProfileStore.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/TMsgStats.h"
#include "tests/engine/QvTestProfile.h"

#include <QFileInfo>
#include <QStringList>

inline const QString kProfileAId = QStringLiteral("6F1D2C3B-0A4E-4E5F-9A1B-2C3D4E5F6A7B");
inline const QString kProfileBId = QStringLiteral("0B7E9F1A-5C2D-4B3E-8F4A-1D2C3B4A5E6F");

// Saves tree as an ADT^A01 profile file named specName with the identifier id; true when saved.
inline bool saveAdtProfile(const QString& path, QvTree& tree, const QString& specName, const QString& id) {
    TMsgStats header;
    header.MsgTree = &tree;
    header.SpecName = specName;
    header.MsgType = QStringLiteral("ADT");
    header.EventType = QStringLiteral("A01");
    header.QVNProfileID = id;
    header.MsgStruct = StructureTextFromTree(tree.first());
    QvProfileSaveJob job;
    job.header = &header;
    job.registerFile = false;
    QStringList inventory;
    return SaveProfileFile(path, true, job, inventory) == QvSaveResult::Saved;
}

// Writes the profile file; true when saved. repeatPatientIds: PID-3 has a repetition node, so the
// principal and the repetition are each a branch of their own.
inline bool writeServiceProfile(const QString& path, const QString& id, bool requirePatientId,
                                bool repeatPatientIds = false) {
    QvTestProfile profile;
    // MSH up to MSH-21, where the messages name a profile.
    QvTreeNode* msh = profile.messageHeader();
    for (int i = 13; i <= 21; ++i)
        profile.child(msh, QStringLiteral("Field %1").arg(i));
    QvTreeNode* pid = profile.segment(QStringLiteral("PID"));
    profile.child(pid, QStringLiteral("Set ID"));
    profile.child(pid, QStringLiteral("Patient ID"));
    profile.child(pid, QStringLiteral("Patient Identifier List"), QStringLiteral("ST"),
                  requirePatientId ? meRequired : meOptional);
    if (repeatPatientIds) {
        QvTreeNode* repetition =
            profile.child(pid, QStringLiteral("Patient Identifier List"), QStringLiteral("ST"), meOptional);
        QvTestProfile::field(repetition).SetIsRep(true);
    }
    profile.child(pid, QStringLiteral("Alternate Patient ID"));
    profile.child(pid, QStringLiteral("Patient Name"), QStringLiteral("ST"), meRequired);
    profile.finish();
    return saveAdtProfile(path, profile.tree, QStringLiteral("Profile ") + QFileInfo(path).completeBaseName(), id);
}

// Messages of the tests, segments ended by CR.
inline QByteArray serviceMessage(const QString& controlId, const QString& pid, const QString& profileId = {}) {
    QString msh = QStringLiteral("MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|") + controlId +
                  QStringLiteral("|P|2.5.1");
    if (!profileId.isEmpty())
        msh += QStringLiteral("|||||||||") + profileId;
    return (msh + u'\r' + pid + u'\r').toLatin1();
}
inline const QString kCleanPid = QStringLiteral("PID|1||12345||DOE");
inline const QString kNoPatientIdPid = QStringLiteral("PID|1||||DOE");
inline const QString kNoIdNoNamePid = QStringLiteral("PID|1");

// The shipped sample profile (ADT^A01 of the 2.5 library, built beside the programs) and an
// ADT^A01 of the kind a user sends it: the bench's and the session-cost test's message.
inline const QString kSampleProfileName = QStringLiteral("ADT_A01 Sample.qvn");
inline QByteArray sampleAdtA01(const QString& controlId) {
    return QStringLiteral("MSH|^~\\&|ADT1|GOOD HEALTH HOSPITAL|GHH LAB, INC.|GOOD HEALTH HOSPITAL|200708181126|SECURITY|"
                          "ADT^A01^ADT_A01|%1|P|2.5\r"
                          "EVN|A01|200708181123\r"
                          "PID|1||PATID1234^^^GOOD HEALTH HOSPITAL^MR~123456789^^^USSSA^SS||EVERYMAN^ADAM^A^III||"
                          "19610615|M||C|2222 HOME STREET^^GREENSBORO^NC^27401-1020|GL|(555) 555-2004|(555)555-2004"
                          "||S||PATID12345001^2^M10^ADT1^AN^A|444333333|987654^NC\r"
                          "NK1|1|NUCLEAR^NELDA^W|SPO^SPOUSE||||NK^NEXT OF KIN\r"
                          "PV1|1|I|2000^2012^01||||004777^ATTEND^AARON^A|||SUR||||ADM|A0|\r")
        .arg(controlId)
        .toLatin1();
}
