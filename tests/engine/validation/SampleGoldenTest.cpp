// Every sample message against its golden file: the header values and structure strings, the parse
// tree (each node's text, images and record, indented by level), the parse findings, and the
// finding lines of the walk against a profile of the message's own structure built from the
// shipped library of its version (2.5.1 for a version without one). The golden files pin what a
// parse and a walk give, so that work on their speed cannot change it unnoticed.
//
// QV_WRITE_GOLDEN=1 writes the files from the code as it stands instead of comparing; a file is
// never edited by hand.

#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ModelRecords.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
const QString kGoldenDir = QvTestPaths::sourceDir() + QStringLiteral("/tests/engine/golden");

bool writing() { return qEnvironmentVariableIntValue("QV_WRITE_GOLDEN") == 1; }

// Control characters as \xHH, so that every node stays on one line of the file.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The record as its seven fields: "=" for a raw or display text equal to the value, and the last
// four only when one of them is set.
QString recordText(const TCapResults& r) {
    QString out = printable(r.Value()) + u'\t' + (r.RawValue() == r.Value() ? QStringLiteral("=") : printable(r.RawValue())) +
                  u'\t' + (r.DisplayText() == r.Value() ? QStringLiteral("=") : printable(r.DisplayText()));
    if (r.Number != 0 || r.IsRepetition || !r.FieldNumber().isEmpty() || r.RepetitionNumber != 0)
        out += QStringLiteral("\t#%1,%2,%3,%4")
                   .arg(QString::number(r.Number), r.IsRepetition ? QStringLiteral("Y") : QStringLiteral("N"),
                        printable(r.FieldNumber()), QString::number(r.RepetitionNumber));
    return out;
}

const TCapResults* recordOf(const QvTreeNode* n) { return n ? dynamic_cast<const TCapResults*>(n->data()) : nullptr; }

bool sameValue(const TCapResults& a, const TCapResults& b) {
    return a.Value() == b.Value() && a.RawValue() == b.RawValue() && a.DisplayText() == b.DisplayText() && a.Number == b.Number;
}

// Shorthands keep the files small without hiding anything: "=" for a value node whose record is its
// text and nothing else; "*" for a level node whose record is a copy of the first value's below it,
// followed by the field-level part when set.
QString nodeRecordText(const QvTreeNode* n) {
    const TCapResults* r = recordOf(n);
    if (!r)
        return n->data() ? QStringLiteral("?") : QStringLiteral("-");
    const bool plain = r->Value() == n->text() && r->RawValue() == r->Value() && r->DisplayText() == r->Value();
    const bool fieldPart = r->Number != 0 || r->IsRepetition || !r->FieldNumber().isEmpty() || r->RepetitionNumber != 0;
    if (!n->hasChildren())
        return plain && !fieldPart ? QStringLiteral("=") : recordText(*r);
    const QvTreeNode* first = n;
    while (first->hasChildren())
        first = first->firstChild();
    const TCapResults* below = recordOf(first);
    if (!below || !sameValue(*r, *below))
        return recordText(*r);
    QString out = QStringLiteral("*");
    if (fieldPart)
        out += QStringLiteral("\t#%1,%2,%3,%4")
                   .arg(QString::number(r->Number), r->IsRepetition ? QStringLiteral("Y") : QStringLiteral("N"),
                        printable(r->FieldNumber()), QString::number(r->RepetitionNumber));
    return out;
}

void dumpTree(const QvTree& tree, QStringList& out) {
    tree.forEach([&](QvTreeNode* n) {
        QString line(n->level(), u'\t');
        line += printable(n->text()) + QStringLiteral("\t%1,%2,%3")
                                             .arg(QString::number(n->imageIndex()), QString::number(n->selectedIndex()),
                                                  QString::number(n->stateIndex()));
        out << line + u'\t' + nodeRecordText(n);
    });
}

void dumpHeader(const THLMessage& m, QStringList& out) {
    out << QStringLiteral("delimiters: ") + printable(m.DelimiterSet);
    out << QStringLiteral("header: ") +
               QStringList{m.SendApp, m.SendFac, m.RecApp, m.RecFac, m.MsgDT, m.MT, m.ET, m.MS, m.ControlID, m.Ver,
                           m.AcceptAck, m.AppAck, m.Country, m.Charset, m.Lang, m.AltCharsetScheme, m.ProfileIDs,
                           m.ProfileID, m.MSAAckCode, m.MSAControlID}
                   .join(u'|');
    out << QStringLiteral("structure: ") + m.SimpleMsgStruct;
    out << QStringLiteral("consolidated: ") + m.ConsMsgStruct;
}

// Each line with the position of the instance node its pair points at (-1: none).
void dumpFindings(const QvFindingList& findings, QStringList& out) {
    for (int k = 0; k < findings.size(); ++k) {
        const TMsgValidationNodePair* pair = findings.pair(k);
        const QvTreeNode* instance = pair ? pair->InstanceNode.get() : nullptr;
        out << QString::number(instance ? instance->absoluteIndex() : -1) + u'\t' + printable(findings.line(k));
    }
}

// The library and structure list of a version; 2.5.1 for one the program does not ship.
struct Library {
    QString mcf;
    QString structs;
    QString datatypes;
};

Library libraryFor(const QString& version) {
    if (version.startsWith(QLatin1String("2.3.1")))
        return {"HL7 2-3-1.mcf", "HL7231structs.txt", "HL7 2-3-1 Datatypes.mdf"};
    if (version.startsWith(QLatin1String("2.3")))
        return {"HL7 2-3.mcf", "HL723structs.txt", "HL7 2-3 Datatypes.mdf"};
    if (version.startsWith(QLatin1String("2.4")))
        return {"HL7 2-4.mcf", "HL724structs.txt", "HL7 2-4 Datatypes.mdf"};
    if (version == u"2.5")
        return {"HL7 2-5.mcf", "HL725structs.txt", "HL7 2-5 Datatypes.mdf"};
    return {"HL7 2-5-1.mcf", "HL7251structs.txt", "HL7 2-5-1 Datatypes.mdf"};
}

class SampleGoldenTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        settings.LibDir = kLib;
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
    }

    // Everything the golden file holds for one message.
    QStringList describe(const QByteArray& bytes) {
        QStringList out;
        QvTree tree;
        QvFindingList parseFindings;
        THLMessage message;
        message.InputLines = QvMessageText::split(bytes);
        message.MsgEncoding = QStringLiteral("ER7");
        message.ParseTree = &tree;
        message.Quiet = true;
        message.Findings = &parseFindings;
        const bool usable = message.ParseER7ToTree(false);
        out << QStringLiteral("usable: ") + (usable ? QStringLiteral("yes") : QStringLiteral("no"));
        dumpHeader(message, out);
        out << QStringLiteral("parse findings:");
        dumpFindings(parseFindings, out);
        out << QStringLiteral("tree:");
        dumpTree(tree, out);
        if (!usable)
            return out;

        const Library library = libraryFor(message.Ver.section(message.CompSep, 0, 0));
        const QString listFile = kLib + QStringLiteral("MsgStructs/") + library.structs;
        QString key = message.ET.isEmpty() ? message.MT : message.MT + u'_' + message.ET;
        QString structure = structureFromList(listFile, key);
        if (structure.isEmpty() && !message.MS.isEmpty())
            structure = structureFromList(listFile, key = message.MS);
        if (structure.isEmpty()) {
            out << QStringLiteral("profile: none for ") + key;
            return out;
        }
        out << QStringLiteral("profile: ") + key + QStringLiteral(" from ") + library.mcf;
        QvTree profile;
        profile.setOwnsData(true);
        if (!BuildTreeFromStructure({kLib + library.mcf + u'='}, structure, profile)) {
            ADD_FAILURE() << "cannot build " << key.toStdString();
            return out;
        }
        NormaliseProfileTree(profile, true);
        settings.DatatypeFile = kLib + library.datatypes;
        const QvValidationResult result = ValidateMessage(bytes, profile, &header, walkOptions());
        out << QStringLiteral("walk findings:");
        dumpFindings(result.WalkFindings, out);
        const QvTreeNode* furthest = result.FurthestNode();
        out << QStringLiteral("furthest: ") +
                   (furthest ? QString::number(furthest->absoluteIndex()) + GetInstanceNodeRef(furthest) : QStringLiteral("-"));
        return out;
    }
};

TEST_F(SampleGoldenTest, EverySampleGivesItsGoldenTreeAndFindings) {
    const QString dir = QvTestPaths::samplesDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    }
    if (writing()) {
        ASSERT_TRUE(QDir().mkpath(kGoldenDir));
    }
    int compared = 0;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.hl7")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = describe(file.readAll()).join(u'\n') + u'\n';
        QFile golden(QDir(kGoldenDir).filePath(QString(name).replace(QStringLiteral(".hl7"), QStringLiteral(".txt"))));
        if (writing()) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
            ++compared;
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no golden file " << golden.fileName().toStdString();
        const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n');
        const QStringList actual = text.split(u'\n');
        // The first line that differs, not two megabytes of text.
        for (qsizetype k = 0; k < qMax(expected.size(), actual.size()); ++k) {
            if (expected.value(k) != actual.value(k)) {
                ADD_FAILURE() << "line " << k + 1 << "\n  expected: " << expected.value(k).toStdString()
                              << "\n  actual:   " << actual.value(k).toStdString();
                break;
            }
        }
        ++compared;
    }
    EXPECT_EQ(compared, 86);
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

}  // namespace
