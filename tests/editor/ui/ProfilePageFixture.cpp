#include "ProfilePageFixture.h"

#include "engine/profile/QvEditorState.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "tests/profileview/ui/StandInElementEditors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Creates a widget of the given type parented to host and names it, so code can find it by object
// name. It is then appended to host's layout, so host must already have one.
template <typename Widget>
Widget* make(QWidget* host, const char* name) {
    auto* widget = new Widget(host);
    widget->setObjectName(QString::fromLatin1(name));
    host->layout()->addWidget(widget);
    return widget;
}

}  // namespace

// program is built from folder.startFrom(), which relies on folder being declared before program
// so it is constructed first.
ProfilePageFixture::ProfilePageFixture() : program(folder.startFrom()) {
    program.create();
    makeWidgets();
    // These callbacks read and write the fixture's own fields, so a test that sets batchSelection
    // or filling directly changes what parts see through the frame.
    editing_.currentNode = [this] { return current.get(); };
    editing_.batchSelection = [this] { return batchSelection; };
    editing_.filling = [this] { return filling; };
    editing_.setBatchSelection = [this](bool on) { batchSelection = on; };
    editing_.setFilling = [this](bool on) { filling = on; };
    // Offered here and withdrawn in the destructor, so the part under test can reach the editors'
    // state through the frame during the fixture's life.
    frame.offer(&editing_);
    frame.elementDetails = [this](QvTreeNode* node) { showDetails(node); };
    // A copy: opening a profile may rewrite its file.
    sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
    // loaded_ is true only when both the copy and the load succeed, and the && skips loading when
    // the copy fails. QFile::copy also fails if the destination file already exists.
    loaded_ = QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample) &&
              document().LoadProfile(sample);
}

ProfilePageFixture::~ProfilePageFixture() { frame.withdraw(&editing_); }

void ProfilePageFixture::makeWidgets() {
    // The host's layout has to exist before the first make call, which adds to host->layout().
    new QVBoxLayout(&host);
    editors = makeStandInElementEditors(host);
    page.tvMsg = make<QvProfileTreeView>(&host, "tvMsg");
    page.tvNoNS = make<QvProfileTreeView>(&host, "tvNoNS");
    // The path label floats over the page, as in the window: no layout places it.
    page.lbTreePath = new QLabel(&host);
    page.lbTreePath->setObjectName(QStringLiteral("lbTreePath"));
    page.lbTreePath->hide();
    page.ebSpecname = make<QLineEdit>(&host, "ebSpecname");
    page.ebDesc = editors.ebDesc;
    page.ebExample = editors.ebExample;
    page.ebRef = editors.ebRef;
    page.leRegex = editors.leRegex;
    page.memImp = editors.memImp;
    page.memPred = editors.memPred;
    page.memHL7 = editors.memHL7;
    page.lblImp = make<QLabel>(&host, "lblImp");
    page.lblHL7 = make<QLabel>(&host, "lblHL7");
    page.stExVal = editors.stExVal;
    page.lblRef = make<QLabel>(&host, "lblRef");
    page.cbOT = editors.cbOT;
    page.rgConf = make<QGroupBox>(&host, "rgConf");
    new QVBoxLayout(page.rgConf);
    // Five radio buttons, named rgConf0 to rgConf4, inside the group's own layout.
    for (int i = 0; i < 5; ++i)
        make<QRadioButton>(page.rgConf, QStringLiteral("rgConf%1").arg(i).toLatin1().constData());
    page.sbEncod = make<QToolButton>(&host, "sbEncod");
    page.sbUsageExt = make<QToolButton>(&host, "sbUsageExt");
    page.ebMT = make<QLineEdit>(&host, "ebMT");
    page.ebET = make<QLineEdit>(&host, "ebET");
    page.ebOrg = make<QLineEdit>(&host, "ebOrg");
    page.ebVer = make<QLineEdit>(&host, "ebVer");
    page.ebSver = make<QLineEdit>(&host, "ebSver");
    page.ebStatus = make<QLineEdit>(&host, "ebStatus");
    page.ebOC = make<QLineEdit>(&host, "ebOC");
    page.ebEDesc = make<QLineEdit>(&host, "ebEDesc");
    page.ebStructID = make<QLineEdit>(&host, "ebStructID");
    page.ebStruct = make<QLineEdit>(&host, "ebStruct");
    page.rgRole = make<QGroupBox>(&host, "rgRole");
    new QVBoxLayout(page.rgRole);
    for (int i = 0; i < 2; ++i)
        make<QRadioButton>(page.rgRole, QStringLiteral("rgRole%1").arg(i).toLatin1().constData());
    page.ControlBar1 = make<QToolBar>(&host, "ControlBar1");
    // aCondTree is the bar's last action, kept in ControlBar1Last as the anchor before which other
    // actions are inserted.
    page.ControlBar1Last = page.ControlBar1->addAction(QStringLiteral("aCondTree"));
    page.sePos = editors.sePos;
    page.cbDT = editors.cbDT;
    page.ckNORep = make<QCheckBox>(&host, "ckNORep");
    page.ckNOUse = make<QCheckBox>(&host, "ckNOUse");
    page.ckNOFV = make<QCheckBox>(&host, "ckNOFV");
    // Made and then hidden, so they exist for lookups without being shown.
    for (QAbstractButton* box : {page.ckNORep, page.ckNOUse, page.ckNOFV})
        box->hide();
    page.gbHeader = make<QGroupBox>(&host, "gbHeader");
    page.ckPRule = make<QCheckBox>(&host, "ckPRule");
    page.ckQryMsg = make<QCheckBox>(&host, "ckQryMsg");
    page.sbStruct = make<QToolButton>(&host, "sbStruct");
    page.sbDisc = make<QToolButton>(&host, "sbDisc");
    page.sbLegend = make<QToolButton>(&host, "sbLegend");
    page.Label132 = make<QLabel>(&host, "Label132");
    // Built last, over the editor widgets that makeStandInElementEditors returned above.
    panel_ = std::make_unique<QvElementEditorPanel>(editors);
}

QvTreeNode* ProfilePageFixture::at(const QString& path) const { return profileNodeAt(tree(), path); }

// Order matters: the tree selection changes first, then leaving runs (a part's commit of the old
// node), then the new node's details are shown.
void ProfilePageFixture::select(QvTreeNode* node) {
    tree().setSelected(node);
    if (leaving)
        leaving();
    frame.showElementDetails(node);
}

// The window's ShowElementDetails, as far as the element editors go. In batch-selection mode the
// node only becomes the current one and the editors stay marked as filling: they collect values.
void ProfilePageFixture::showDetails(QvTreeNode* node) {
    // In batch mode the editors keep collecting values: no state is computed and the panel is not
    // refilled.
    if (editing_.batchSelection()) {
        current = QvNodeRef(node);
        filling = true;
        return;
    }
    QvEditorContext context;
    context.tables = document().CurrentHeader()->HL7TableStg;
    const QvEditorState state = QvEditorStates::computeEditorState(node, context);
    // When the state does not fill, nothing changes. current keeps its old node, and neither
    // elementShown nor shown runs.
    if (!state.fills)
        return;
    // Restores filling to its previous value when the function returns, so filling is true only
    // while the panel is applied and the hooks run.
    const QScopedValueRollback guard(filling, true);
    current = QvNodeRef(node);
    panel_->apply(state, Qt::red);
    Q_EMIT frame.elementShown(node);
    if (shown)
        shown();
}
