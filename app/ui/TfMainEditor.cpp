// The main window's side of the profile editor: the profile page's widgets handed to the editor's
// parts, the element editors' state offered to them, and the parts made with the document.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"

#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/QvHeaderPart.h"
#include "editor/ui/QvNotesPart.h"
#include "messaging/capture/ui/TfRemedList.h"

#include <QDir>
#include <QFileInfo>

QvProfilePageWidgets TfMain::profilePage() const {
    QvProfilePageWidgets page;
    page.tvMsg = ui.tvMsg;
    page.ebSpecname = ui.ebSpecname;
    page.ebDesc = ui.ebDesc;
    page.ebExample = ui.ebExample;
    page.ebRef = ui.ebRef;
    page.leRegex = ui.leRegex;
    page.memImp = ui.memImp;
    page.memPred = ui.memPred;
    page.memHL7 = ui.memHL7;
    page.cbOT = ui.cbOT;
    page.rgConf = ui.rgConf;
    page.sbEncod = ui.sbEncod;
    page.sbUsageExt = ui.sbUsageExt;
    page.ebMT = ui.ebMT;
    page.ebET = ui.ebET;
    page.ebOrg = ui.ebOrg;
    page.ebVer = ui.ebVer;
    page.ebSver = ui.ebSver;
    page.ebStatus = ui.ebStatus;
    page.ebOC = ui.ebOC;
    page.ebEDesc = ui.ebEDesc;
    page.ebStructID = ui.ebStructID;
    page.ebStruct = ui.ebStruct;
    page.rgRole = ui.rgRole;
    page.sePos = ui.sePos;
    page.lblImp = ui.lblImp;
    page.lblHL7 = ui.lblHL7;
    page.stExVal = ui.stExVal;
    page.lblRef = ui.lblRef;
    page.ControlBar1 = ui.ControlBar1;
    page.ControlBar1Last = ui.aCondTree;
    page.tbSave = ui.tbSave;
    return page;
}

void TfMain::makeEditorParts() {
    elementEditing_ = std::make_unique<QvElementEditing>(QvElementEditing{
        [this] { return CurrentNode.get(); }, [this] { return BatchSelection; }, [this] { return EditorsFilling; },
        [this](bool filling) { EditorsFilling = filling; }});
    frame_->offer(elementEditing_.get());
    const QString wordList = QFileInfo(SettingsPath()).dir().filePath(QStringLiteral("QVNWords.txt"));
    notesPart_ = new QvNotesPart(*frame_, Document(), Settings(), Ini(), program_.activeLibraries(), wordList,
                                 profilePage(), this);
    headerPart_ = new QvHeaderPart(*frame_, Document(), profilePage(), this);
    conformancePart_ = new QvConformancePart(*frame_, Document(), Settings(), Ini(), profilePage(), this);
    // Erased review notes can take the findings again; the findings window is kept while hidden.
    connect(notesPart_, &QvNotesPart::reviewNotesErased, this, [this] {
        if (remedList_)
            remedList_->ui.sbADDRVNote->setEnabled(true);
    });
}
