#pragma once
// Two profiles of the shipped 2.5 library for comparison and reconciliation tests, saved into the
// first-run projects folder: A, an ADT_A01 with edits (usages, a length, a table, a note), and B,
// an ADT_A03 with a segment name in other case, a CE field made CWE, a table removed and a Z
// segment.

#include "engine/profile/QvValueIndex.h"
#include "messaging/compare/QvComparisonProfile.h"
#include "model/element/TMEField.h"
#include "tests/libraries/FirstRunProfileFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

inline const QString kGoldenDir = QvTestPaths::sourceDir() + QStringLiteral("/tests/messaging/compare/golden");

// Compares text with the golden file name, or writes it when QV_WRITE_GOLDEN=1.
inline void expectGolden(const QString& name, const QStringList& lines) {
    QFile golden(kGoldenDir + u'/' + name);
    const QString text = lines.join(u'\n') + u'\n';
    if (qEnvironmentVariableIntValue("QV_WRITE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no golden file " << name.toStdString();
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(u'\n');
    const QStringList actual = text.split(u'\n');
    for (qsizetype k = 0; k < qMax(expected.size(), actual.size()); ++k)
        if (expected.value(k) != actual.value(k)) {
            ADD_FAILURE() << name.toStdString() << " line " << k + 1 << "\n  expected: " << expected.value(k).toStdString()
                          << "\n  actual:   " << actual.value(k).toStdString();
            return;
        }
}

class CompareFixture : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        comparison = std::make_unique<QvComparisonProfile>(settings, libraries);
    }
    void TearDown() override {
        comparison.reset();
        FirstRunProfileFixture::TearDown();
    }

    static TMsgElement& at(QvProfileDocument& d, const QString& path) {
        QvTreeNode* node = FindNodeByPath(d.MsgTree, path);
        if (!TMsgElement::Of(node))
            throw std::runtime_error("no element at " + path.toStdString());
        return *TMsgElement::Of(node);
    }

    // A: ADT_A01 with PID-8 required, PID-19 of length 99, PID-3 with table 0203 and a note on EVN.
    void editA(QvProfileDocument& d) {
        at(d, "PID.8").SetOptionality(meRequired);
        at(d, "PID.19").SetLength(99);
        at(d, "PID.3").SetTable(QStringLiteral("0203"));
        at(d, "EVN").SetUsageNote(QStringLiteral("sent on admission"));
    }
    // B: ADT_A03 with "pv1" for PV1, PID-10 CWE, no table on PID-8 and a Z segment ZQV at the end
    // (a profile tree's segments are its top-level nodes).
    void editB(QvProfileDocument& d) {
        TMsgElement& pv1 = at(d, "PV1");
        pv1.SetName(QStringLiteral("pv1"));
        pv1.TreeNode()->setText(QStringLiteral("pv1"));
        at(d, "PID.10").SetDataType(QStringLiteral("CWE"));
        at(d, "PID.8").SetTable(QString());
        auto* z = new TMEField;
        z->SetKind(meSeg);
        z->SetName(QStringLiteral("ZQV"));
        SetOptionalityDirect(*z, meOptional);
        QvTreeNode* seg = d.MsgTree.addChild(nullptr, QStringLiteral("ZQV"), z);
        z->SetTreeNode(seg);
        auto* f = new TMEField;
        f->SetKind(meFld);
        f->SetName(QStringLiteral("Quorvane Code"));
        f->SetDataType(QStringLiteral("CWE"));
        f->SetTable(QStringLiteral("9999"));
        SetOptionalityDirect(*f, meRequired);
        f->SetTreeNode(d.MsgTree.addChild(seg, f->Name(), f));
        NormaliseProfileTree(d.MsgTree, false);
    }
    // Saves both fixtures and opens A as the open profile.
    void saveFixtures() {
        auto b = makeDocument();
        newDocument(*b, "ADT_A03", "Partner A03");
        editB(*b);
        pathB = projects + "b.qvn";
        ASSERT_TRUE(b->saveAs(pathB, false));
        b.reset();
        newDocument(*document, "ADT_A01", "Ours A01");
        editA(*document);
        pathA = projects + "a.qvn";
        ASSERT_TRUE(document->saveAs(pathA, false));
        document->discard(false);
        document->ProfilePath = pathA;
        ASSERT_TRUE(document->LoadProfile(pathA));
        document->finishOpenSettings();
    }

    // A file in the projects folder that is no compound file.
    QString plainFile() {
        const QString path = projects + "plain.qvn";
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a profile");
        return path;
    }

    QString pathA, pathB;
    std::unique_ptr<QvComparisonProfile> comparison;
};
