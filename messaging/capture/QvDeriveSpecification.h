#pragma once
// "Derive Specification": a parsed message becomes a new profile. The message's structure is
// expanded from the active segment libraries, the header is filled from its MSH, VARIES elements
// are settled from the message or by the user, and a walk in derive mode takes over the
// instance's values and shapes; what it could not take over stays in the engine context's
// DiscrepancyList under "Derived Specification Discrepancies".
//
// Headless: the fourteen steps run here in their order; what belongs to the main window (its
// profile document, its editors, its dialogs) is reached through the hooks, any of which may be
// left empty. The engine context's QpdParameterList exists only while run() works.

#include "messaging/capture/QvVariesList.h"
#include "model/element/TMsgElement.h"
#include "platform/QvCompoundFile.h"

#include <QString>
#include <QStringList>

#include <functional>

class QvCaptureService;
class QvFindingList;
class TMsgStats;

// The first line of a derive's findings, followed by an empty line.
inline const QString kDerivedDiscrepanciesHeading = QStringLiteral("Derived Specification Discrepancies");

// The event's description in HL7 table "0003" of the table storage: the text after its first "-",
// trimmed, when it holds one; empty for an event the table lacks.
QString EventDescription(const QvStorageRef& tables, const QString& code);

// What step 7 shows in the header editors.
struct QvDerivedHeader {
    QString structure;    // ebStruct
    QString messageType;  // ebMT
    QString eventType;    // ebET
    QString eventDescription;
    QString version;      // MSH-12
    QString specName;     // MSH-3
    QString organisation; // MSH-4
};

class QvDeriveSpecification {
public:
    explicit QvDeriveSpecification(QvCaptureService& capture) : capture_(capture) {}

    // ---- inputs ----
    QStringList Libraries;        // the ActiveLibraryList
    QString Structure;            // the structure box; its first line is expanded
    QString MessageType;          // eMT
    QString EventType;            // eET
    QString ProfilePath;          // the main window's current profile path; empty for none
    bool AdjustLength = false;    // "Adjust Length"
    bool MakeImplementable = false;  // "Make Implementable"

    // ---- hooks ----
    std::function<bool()> confirmSave;          // step 1, asked only with a current path
    std::function<void()> startProfile;         // step 2: the fresh profile and headers
    std::function<QvTree*()> profileTree;       // tvMsg, read after step 2
    std::function<TMsgStats*()> header;         // the current header, read after step 2
    std::function<void()> fillConstantNodes;    // step 3
    std::function<void()> roundOff;             // step 4, with "Adjust Length": TfRound
    std::function<void(const QString& path)> setProfilePath;  // step 5
    std::function<void(const QvDerivedHeader& shown)> showHeader;  // step 7
    // Step 8: shown when the message left entries unsettled; the dialog works off the list.
    std::function<void(QvVariesList& list)> fixVaries;
    std::function<void()> correctLengths;       // step 10, with "Adjust Length"
    std::function<void(int choice)> setConformance;  // step 11: rgConf
    std::function<void()> refreshTree;          // step 12
    // Hooks and data type list of the VARIES work list (ShowNode, ChangeElementDataType, DataTypes).
    QvVariesList Varies;

    // The command; false when it stopped before the walk (refused save, a structure the libraries
    // cannot expand, no profile tree).
    bool run();
    // Validating a message, every occurrence of a repeated element is measured against whichever
    // node of its run the walk picks, mostly the principal: with "Adjust Length" each position of
    // a run takes the longest length any of its nodes got from the message.
    static void widenRepetitionLengths(QvTree& tree);

private:
    bool build(QvTree& tree);
    QvDerivedHeader shownHeader(const TMsgStats* current) const;
    void resolveVaries(QvTree& tree);
    // A required element the message leaves empty takes usage: the profile agrees with the
    // message it comes from. The findings still say what the message lacked.
    static void relaxUnfilledRequired(const QvFindingList& findings, TMEOption usage);
    static void addHeading();

    QvCaptureService& capture_;
};
