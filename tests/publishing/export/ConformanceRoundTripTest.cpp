// The conformance profile export read back by the registry import: the shipped sample profile and
// profiles of the 2.5.1 structures ORU_R01, ORM_O01 and OML_O21, each exported and imported again,
// give the same tree node for node, and every sample message of the structure (and one example
// generated from the profile) gives the same finding lines against both.
#include "engine/generation/MessageValues.h"
#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/QvRandom.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvWalkOptions.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "publishing/export/QvProfilePackage.h"
#include "tests/QvTestPaths.h"
#include "tests/libraries/FirstRunProfileFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// What the import must give back of each node.
QStringList nodeTexts(const QvTree& tree) {
    QStringList out;
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        out << QStringLiteral("%1%2 | %3 kind %4 usage %5 rep %6 %7..%8 %9 len %10 table %11")
                   .arg(QString(node->level(), u' '), node->text(), e->Name(), QString::number(int(e->Kind())),
                        QString::number(int(e->Optionality())), QString::number(int(e->Repeatable())),
                        QString::number(e->QuantityMin()), QString::number(e->Quantity()), e->DataType(),
                        // A segment's or group's length is its fields' sum, which the format does not carry.
                        QString::number(e->Kind() >= meFld ? e->StoredLength() : 0), e->Table());
    }
    return out;
}

// The format has no place for an element's value pattern: the import gives every element the
// default pattern, where a profile built from the libraries has none. The imported profile takes
// the exported one's patterns, so that its findings show what the format carries.
void carryValuePatterns(const QvTree& from, QvTree& to) {
    for (QvTreeNode *a = from.first(), *b = to.first(); a && b; a = a->next(), b = b->next()) {
        const auto* source = dynamic_cast<const TMEField*>(TMsgElement::Of(a));
        auto* target = dynamic_cast<TMEField*>(TMsgElement::Of(b));
        if (source && target)
            target->ValueSource().SetVSRegExp(source->ValueSource().VSRegExp());
    }
}

class ConformanceRoundTripTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        const QString built = QvPaths::programDir() + "Lib/";
        ASSERT_TRUE(QDir().mkpath(lib + "RegistryTransforms"));
        for (const char* name : {"HL7 2-5-1.mcf", "HL7 2-5-1 Datatypes.mdf", "MsgStructs/HL7251structs.txt",
                                 "RegistryTransforms/ImportHL7RegTX.xsl", "RegistryTransforms/ExportHL7RegTX.xsl"})
            ASSERT_TRUE(QFile::copy(built + name, lib + name)) << name;
    }
    // A profile of the message's 2.5.1 structure, its header as the editors fill it.
    std::unique_ptr<QvProfileDocument> structureProfile(const QString& message) {
        auto made = makeDocument();
        made->newDocument();
        const QString structure = structureFromList(lib + "MsgStructs/HL7251structs.txt", message);
        EXPECT_FALSE(structure.isEmpty()) << message.toStdString();
        EXPECT_TRUE(BuildTreeFromStructure({lib + "HL7 2-5-1.mcf="}, structure, made->MsgTree));
        NormaliseProfileTree(made->MsgTree, false);
        TMsgStats& header = *made->CurrentHeader();
        header.SpecName = message + "_Profile";
        header.MsgType = message.section('_', 0, 0);
        header.EventType = message.section('_', 1, 1);
        header.Version = "2.5.1";
        header.MsgStruct = StructureTextFromTree(made->MsgTree.first());
        return made;
    }
    std::unique_ptr<QvProfileDocument> shippedSample() {
        const QString copy = projects + "sample.qvn";
        EXPECT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", copy));
        auto made = makeDocument();
        EXPECT_TRUE(made->LoadProfile(copy));
        return made;
    }
    // The finding lines of a message against a profile.
    QStringList findings(const QByteArray& bytes, QvProfileDocument& profile) {
        const QvValidationResult result =
            ValidateMessage(bytes, profile.MsgTree, profile.CurrentHeader(), QvWalkOptions::fromSettings(settings));
        return result.ParseFindings.lines() + QStringList{"--"} + result.WalkFindings.lines();
    }
};

TEST_F(ConformanceRoundTripTest, ExportedProfilesImportNodeForNodeAndValidateAlike) {
    const QString samples = QvTestPaths::samplesDir();
    const struct {
        const char* name;
        const char* samplePattern;  // the sample messages of the structure
        const char* datatypes;
    } rows[] = {
        {"ADT_A01", "*_ADT_A01_v*.hl7", "HL7 2-5 Datatypes.mdf"},  // the shipped sample profile
        {"ORU_R01", "*_ORU_R01_v251.hl7", "HL7 2-5-1 Datatypes.mdf"},
        {"ORM_O01", "*_ORM_O01_v251.hl7", "HL7 2-5-1 Datatypes.mdf"},
        {"OML_O21", "*_OML_O21_v251.hl7", "HL7 2-5-1 Datatypes.mdf"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = QString::fromLatin1(r.name);
        std::unique_ptr<QvProfileDocument> original = name == u"ADT_A01" ? shippedSample() : structureProfile(name);
        ASSERT_FALSE(original->MsgTree.isEmpty());
        const QString exported = projects + name + ".xml";
        ASSERT_EQ(QvProfilePackage::exportConformanceProfile(
                      original->MsgTree, QvProfileXml::fromSettings(original->CurrentHeader(), settings, {}),
                      QvProfilePackage::exportStylesheet(lib), exported, settings.XmlSubstitute),
                  QString());
        auto imported = makeDocument();
        ASSERT_TRUE(imported->importXmlProfile(exported, true)) << prompter.messages().join(u'\n').toStdString();

        const QStringList expected = nodeTexts(original->MsgTree);
        const QStringList actual = nodeTexts(imported->MsgTree);
        EXPECT_EQ(actual.size(), expected.size());
        for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
            if (actual.at(i) != expected.at(i)) {
                ADD_FAILURE() << "node " << i << ":\n  imported " << actual.at(i).toStdString() << "\n  exported "
                              << expected.at(i).toStdString();
                break;
            }

        carryValuePatterns(original->MsgTree, imported->MsgTree);
        settings.DatatypeFile = lib + r.datatypes;
        QList<QByteArray> messages;
        for (const QString& file : QDir(samples).entryList({QString::fromLatin1(r.samplePattern)}, QDir::Files, QDir::Name)) {
            QFile message(QDir(samples).filePath(file));
            ASSERT_TRUE(message.open(QIODevice::ReadOnly));
            messages << message.readAll();
        }
        EXPECT_FALSE(messages.isEmpty() && !samples.isEmpty());
        TRuleER7 production;
        QvRandom random(7);
        messages << BuildEr7Example(original->MsgTree, production, original->CurrentHeader(), random).toUtf8();
        for (int i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE(i);
            const QStringList expectedLines = findings(messages.at(i), *original);
            const QStringList actualLines = findings(messages.at(i), *imported);
            EXPECT_EQ(actualLines.size(), expectedLines.size());
            // the first line that differs
            for (qsizetype k = 0; k < std::min(expectedLines.size(), actualLines.size()); ++k)
                if (actualLines.at(k) != expectedLines.at(k)) {
                    ADD_FAILURE() << "finding " << k << ":\n  imported " << actualLines.at(k).toStdString()
                                  << "\n  exported " << expectedLines.at(k).toStdString();
                    break;
                }
        }
    }
}

}  // namespace
