// Our own pair: messages generated from a profile, checked clean with the walk first, sent by the
// HL7 client and the generation run to the real validation service core on a real port; each reply
// acknowledges its own message.

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvValidationResult.h"
#include "messaging/sending/QvGenerationRun.h"
#include "messaging/sending/QvHl7Client.h"
#include "tests/engine/QvTestProfile.h"
#include "tests/messaging/service/ValidationServiceFixture.h"

#include <QRegularExpression>

namespace {

// Takes the first segment (text up to the first carriage return) and splits it on '|'. MSH-1 is
// the separator itself, so index 9 is MSH-10, the control id. For
// "MSH|^~\&|SND|FAC|RCV|FAC|20240101120000||ADT^A01^ADT_A01|MSG1|P|2.5", index 9 is "MSG1". A
// header with fewer fields gives an empty string.
QString controlIdOf(const QString& message) {
    const QStringList fields = message.section(QLatin1Char('\r'), 0, 0).split(QLatin1Char('|'));
    return fields.value(9);
}

// An ADT^A01 profile of MSH and PID whose header fields carry the names the generation fills
// (control id, date/time): the service's own fixture names them "Field n", so its generated
// messages would share one empty control id.
bool writeGenerationProfile(const QString& path) {
    QvTestProfile profile;
    QvTreeNode* msh = profile.segment(QStringLiteral("MSH"));
    // Listed in field order, so index i becomes MSH field i+1.
    const QStringList names = {QStringLiteral("Field Separator"),     QStringLiteral("Encoding Characters"),
                               QStringLiteral("Sending Application"), QStringLiteral("Sending Facility"),
                               QStringLiteral("Receiving Application"), QStringLiteral("Receiving Facility"),
                               QStringLiteral("Date/Time"),           QStringLiteral("Security"),
                               QStringLiteral("Message Type"),        QStringLiteral("Message Control ID"),
                               QStringLiteral("Processing ID"),       QStringLiteral("Version ID")};
    for (int i = 0; i < names.size(); ++i) {
        // Index 8, Message Type, is the only field typed MSG, with two components. Every other
        // header field is ST.
        QvTreeNode* field = profile.child(msh, names.at(i), i == 8 ? QStringLiteral("MSG") : QStringLiteral("ST"));
        if (i == 8) {
            profile.child(field, QStringLiteral("Message Code"));
            profile.child(field, QStringLiteral("Trigger Event"));
        }
    }
    QvTreeNode* pid = profile.segment(QStringLiteral("PID"));
    profile.child(pid, QStringLiteral("Set ID"));
    profile.child(pid, QStringLiteral("Patient ID"));
    // Only Patient Identifier List and Patient Name are required. The repository below supplies
    // their values.
    profile.child(pid, QStringLiteral("Patient Identifier List"), QStringLiteral("ST"), meRequired);
    profile.child(pid, QStringLiteral("Alternate Patient ID"));
    profile.child(pid, QStringLiteral("Patient Name"), QStringLiteral("ST"), meRequired);
    profile.finish();
    return saveAdtProfile(path, profile.tree, QStringLiteral("Generation"), kProfileAId);
}

// The fixture supplies projects, settings, libraries, setup, service, prompter and waitUntil.
// Nothing is added here.
class GeneratedToServiceTest : public ValidationServiceTest {};

TEST_F(GeneratedToServiceTest, EachReplyAcknowledgesItsGeneratedMessage) {
    const QString profile = projects + QStringLiteral("Generation.qvn");
    ASSERT_TRUE(writeGenerationProfile(profile));
    setup.ProfileFile = profile;
    QvProfileDocument document(settings, libraries);
    ASSERT_TRUE(document.LoadProfile(profile));
    // A repository of the required fields and the header's: a build needs one.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("Patient Identifier List"), QStringLiteral("12345")},
        {QStringLiteral("Patient Name"), QStringLiteral("DOE")},
        {QStringLiteral("Sending Application"), QStringLiteral("SND")},
        {QStringLiteral("Receiving Application"), QStringLiteral("RCV")},
        {QStringLiteral("Message Code"), QStringLiteral("ADT")},
        {QStringLiteral("Trigger Event"), QStringLiteral("A01")},
        {QStringLiteral("Processing ID"), QStringLiteral("P")},
        {QStringLiteral("Version ID"), QStringLiteral("2.5.1")},
    };
    // Each key becomes a top-level repository node whose one child holds its value, and the index
    // maps the key to that node.
    for (const auto& [key, value] : values) {
        QvTreeNode* node = document.ValueRepository.addChild(nullptr, key);
        document.ValueRepository.addChild(node, value);
        document.ValueRepositoryIndex.Add(key, node);
    }
    // The index is sorted once, after every key is added and before generation reads it.
    document.ValueRepositoryIndex.Sort();
    QvGenerationOptions options;
    // Every optional part present, so that the required ones always carry a value.
    QvText::setValue(options.Values, QvGenerationOptions::kNoValueOdds, QStringLiteral("0"));
    QvRandom random(7);
    QvTree instance;
    QStringList messages;
    // A new production is made for each message. The instance tree and the random source carry
    // over between the three.
    for (int i = 0; i < 3; ++i) {
        TRuleER7 production;
        const QString message =
            QvGeneration::generateTestMessage(document.MsgTree, instance, document.ValueRepository,
                                              document.ValueRepositoryIndex, options, production, document.CurrentHeader(), random);
        // Each message is validated against the same document before it is sent. Any finding fails
        // the test and prints the message with its findings.
        const QvValidationResult result = ValidateMessage(message.toLatin1(), document, QvWalkOptions());
        ASSERT_TRUE(result.Findings().isEmpty()) << message.toStdString() << "\n" << result.Findings().lines().join(QLatin1Char('\n')).toStdString();
        messages << message;
    }
    // The three control ids must differ. Otherwise the MSA-2 check below could not tie each reply
    // to its own message.
    ASSERT_EQ(QSet<QString>({controlIdOf(messages.at(0)), controlIdOf(messages.at(1)), controlIdOf(messages.at(2))}).size(), 3) << messages.join(QLatin1Char('\n')).toStdString();

    struct Case {
        const char* name;
        bool useAppAck;
        QString code;
    };
    // The same three messages are sent twice. Without UseAppAck the replies must carry CA, and
    // with it AA.
    for (const Case& c : {Case{"commit acknowledgements", false, QStringLiteral("CA")},
                          Case{"Use App Ack", true, QStringLiteral("AA")}}) {
        SCOPED_TRACE(c.name);
        // The options are reset each time, so the previous case's UseAppAck does not carry over.
        setup.Options = QvValidationServiceOptions();
        setup.Options.UseAppAck = c.useAppAck;
        ASSERT_TRUE(service.start(setup)) << prompter.messages().join('\n').toStdString();
        QvHl7Client client;
        client.setServerIp(QStringLiteral("127.0.0.1"));
        client.setServerPort(QString::number(service.port()));
        client.connectClicked();
        // Connection is given up to 5000 ms.
        ASSERT_TRUE(waitUntil([&] { return client.connected(); }, 5000));
        QvGenerationRun run(client);
        int next = 0;
        QStringList acks;
        bool finished = false;
        // The argument is ignored. Successive calls hand out the prevalidated messages in order,
        // as both parts of the entry.
        run.BuildEntry = [&](const QString&) {
            const QString message = messages.at(next++);
            return QvBuiltEntry{message, message};
        };
        run.AppendGenerated = [](const QString&) {};
        run.AppendAck = [&](const QString& text) { acks << text; };
        run.Finished = [&] { finished = true; };
        QvGenerationRunSettings runSettings;
        runSettings.AckTimeoutSeconds = 10;
        // Three entries are started, matching the three replies expected below.
        ASSERT_TRUE(run.startBuild({QStringLiteral("\x7FLocal"), QStringLiteral("\x7FLocal"), QStringLiteral("\x7FLocal")}, 1,
                                   runSettings));
        // The whole run, with its 10-second acknowledgement timeout per message, is given up to
        // 40000 ms to report Finished.
        ASSERT_TRUE(waitUntil([&] { return finished; }, 40000));
        ASSERT_EQ(acks.size(), 3) << messages.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < 3; ++i) {
            // The first capture is the two-letter acknowledgement code, and the second is MSA-2 up
            // to the next '|' or carriage return. Comparing reply i with message i also checks
            // that replies come back in send order.
            const QRegularExpressionMatch msa = QRegularExpression(QStringLiteral("MSA\\|([A-Z]{2})\\|([^|\\r]*)")).match(acks.at(i));
            ASSERT_TRUE(msa.hasMatch()) << acks.at(i).toStdString();
            EXPECT_EQ(msa.captured(1), c.code);
            EXPECT_EQ(msa.captured(2), controlIdOf(messages.at(i)));
        }
        // The client, the service and the service's model are all cleared, so the next case starts
        // the service from nothing.
        client.StopHl7Client();
        service.close(false);
        service.model().clear();
    }
}

}  // namespace
