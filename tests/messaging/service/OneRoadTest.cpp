// Every sample message and its XML encoding (written by the program's XML production from a profile
// that took the sample's values over) on the three roads from bytes to findings: ValidateMessage,
// the capture service as the capture tab drives it, and the validation service's acknowledgement.
// Each road gives the same finding lines in the same order; the XML text without its declaration
// is ER7 text on each.

#include "engine/generation/TRuleXML.h"
#include "engine/message/QvAck.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationResult.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/store/QvShellOp.h"
#include "tests/QvTestPaths.h"
#include "tests/messaging/service/ValidationServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A copy of the shipped library folder, made once: a library file is opened exclusively, and the
// tests of other programs open the shipped ones meanwhile. Empty when it could not be made.
const QString& libraryCopy() {
    static QTemporaryDir dir;
    static const QString path = dir.isValid() && ShellCopyFile(QvTestPaths::kLib, dir.filePath(QStringLiteral("Lib")))
                                    ? dir.filePath(QStringLiteral("Lib/"))
                                    : QString();
    return path;
}

// The library and structure list of a version; 2.5.1 for one the program does not ship.
QStringList libraryFor(const QString& version) {
    if (version.startsWith(QLatin1String("2.3.1")))
        return {"HL7 2-3-1.mcf", "HL7231structs.txt"};
    if (version.startsWith(QLatin1String("2.3")))
        return {"HL7 2-3.mcf", "HL723structs.txt"};
    if (version.startsWith(QLatin1String("2.4")))
        return {"HL7 2-4.mcf", "HL724structs.txt"};
    if (version == u"2.5")
        return {"HL7 2-5.mcf", "HL725structs.txt"};
    return {"HL7 2-5-1.mcf", "HL7251structs.txt"};
}

// The profile of the message's own structure; false when the message names none that is listed.
bool buildProfile(const QByteArray& bytes, QvTree& profile) {
    THLMessage head;
    head.InputLines = QvMessageText::split(bytes);
    QString refusal;
    if (!head.ReadHeader(refusal))
        return false;
    const QStringList library = libraryFor(head.Ver.section(head.CompSep, 0, 0));
    const QString list = libraryCopy() + QStringLiteral("MsgStructs/") + library.at(1);
    QString structure = structureFromList(list, head.ET.isEmpty() ? head.MT : head.MT + u'_' + head.ET);
    if (structure.isEmpty() && !head.MS.isEmpty())
        structure = structureFromList(list, head.MS);
    profile.setOwnsData(true);
    if (structure.isEmpty() || !BuildTreeFromStructure({libraryCopy() + library.at(0) + u'='}, structure, profile))
        return false;
    NormaliseProfileTree(profile, true);
    return true;
}

QStringList errSegments(const QString& reply) {
    QStringList errs;
    for (const QString& segment : reply.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (segment.startsWith(QLatin1String("ERR|")) || segment.startsWith(QLatin1String("<ERR>")))
            errs << segment;
    return errs;
}

class OneRoadTest : public ValidationServiceTest {
protected:
    // The message as the program writes it in XML once a profile took its values over.
    QByteArray xmlEncoding(const QByteArray& bytes) {
        QvTree profile;
        if (!buildProfile(bytes, profile))
            return {};
        QvWalkOptions examples;
        examples.Flags = kWalkCaptureExamples;
        ValidateMessage(bytes, profile, nullptr, examples);
        TRuleXMLHL7 production;
        QString declaration;
        production.ProduceWithCondition(profile, mgTest, declaration);
        return production.Output.join(QStringLiteral("\r\n")).toUtf8();
    }

    // What the capture tab lists after the message was parsed and validated.
    QStringList tabFindings(const QByteArray& bytes, QvProfileDocument& document) {
        QvCaptureService capture;
        capture.ProfileTree = &document.MsgTree;
        capture.Header = document.CurrentHeader();
        capture.Options = setup.Walk;
        capture.BranchFiles.projectDir = projects;
        capture.BranchFiles.tables = document.CurrentHeader()->HL7TableStg;
        QvFindingList& list = QvEngine::context().DiscrepancyList;
        list.clear();
        QStringList lines = QvMessageText::messageLines(bytes);
        bool xml = false;
        if (capture.parse(lines, false, xml))
            capture.ValidateCapturedMessage();
        const QStringList found = list.lines();
        list.clear();
        return found;
    }
};

TEST_F(OneRoadTest, EverySampleAndItsXmlGiveTheSameFindingsOnEveryRoad) {
    const QString dir = QvTestPaths::samplesDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    ASSERT_FALSE(libraryCopy().isEmpty());
    settings.LibDir = libraryCopy();
    settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
    int samples = 0, compared = 0;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.hl7")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray er7 = file.readAll();
        ++samples;
        QvTree tree;
        if (!buildProfile(er7, tree))
            continue;
        const QString path = projects + QString(name).replace(QStringLiteral(".hl7"), QStringLiteral(".qvn"));
        ASSERT_TRUE(saveAdtProfile(path, tree, name, QString()));
        QString error;
        const std::unique_ptr<QvProfileDocument> document =
            QvValidationService::loadServiceProfile(path, settings, libraries, error);
        ASSERT_TRUE(document) << error.toStdString();
        // The tab's user answered that XML documents are not validated against their own DTD.
        document->CurrentHeader()->NoValidateXMLSpec = true;
        setup.ProfileFile = path;
        ASSERT_TRUE(start()) << name.toStdString();
        const QByteArray xml = xmlEncoding(er7);
        // Without its declaration the XML text is ER7 text to every road.
        const QByteArray undeclared = xml.mid(xml.indexOf('\n') + 1);
        for (const QByteArray& bytes : {er7, xml, undeclared}) {
            SCOPED_TRACE(name.toStdString() + (bytes == er7 ? " ER7" : bytes == xml ? " XML" : " undeclared XML"));
            QvValidationSteps steps;
            steps.BranchSchemas = true;
            steps.BranchFiles.projectDir = projects;
            steps.BranchFiles.tables = document->CurrentHeader()->HL7TableStg;
            QvValidationResult result =
                ValidateMessage(bytes, document->MsgTree, document->CurrentHeader(), setup.Walk, steps);
            const QvFindingList findings = result.Findings();
            // The tab is told an unusable header instead of listing it.
            const QStringList tab = tabFindings(bytes, *document);
            EXPECT_EQ(tab, result.HeaderUsable ? findings.lines() : QStringList());
            const bool asXml = result.Message.MsgEncoding == u"XML";
            EXPECT_EQ(asXml, bytes == xml);
            // Our acknowledgements are Latin-1 text.
            const QStringList expectedErr = errSegments(
                QString::fromLatin1(QvAck::replyBytes(QvAck::replyText(QvAck::ofResult(result, false, false)))));
            if (bytes == undeclared) {
                // ER7 text that does not start with a header is no HL7 content to the service.
                EXPECT_TRUE(send(bytes, false).isEmpty());
                EXPECT_EQ(lastRow().encoding, "Unk");
            } else {
                EXPECT_EQ(errSegments(QString::fromLatin1(send(bytes))), expectedErr);
            }
            ++compared;
        }
        stop();
    }
    EXPECT_EQ(samples, 86);
    EXPECT_GT(compared, 210);
}

}  // namespace
