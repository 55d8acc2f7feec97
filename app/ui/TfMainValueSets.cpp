// The main window's side of the value set builder: "Value Sets" of the repository group.
#include "app/ui/TfMain.h"

#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/TftvMsgVu.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"

void TfMain::sbMGConnectClick() {
    const TMsgStats* header = CurrentHeader();
    const QvValueSetBuilder::Context context{&Document().MsgTree, &Document().ValueRelations, &Document().ValueRepository,
                                             &GenerationOptions, header ? header->HL7TableStg : QvStorageRef()};
    TftvMsgVu window(context, this);
    ValueSetBuilder = &window;
    window.LibraryFolder = Settings().LibDir;
    window.FileDialog = [this](const QString& folder, const QString& filter, const QString& suffix, bool save) {
        return FileDialog(FileDialogRequest{save, QString(), folder, QString(), filter, suffix});
    };
    keepFormPlacement(&window, QStringLiteral("ftvMsgVu\\"), QvFormStorage::Keep::Size);
    // The window closes its builder when it finishes: the profile's value set is in place here.
    if (ExecDialog(&window) == QDialog::Accepted) {
        markModified();
        MsgGenTab->UpdateValueSetLabel();
    }
}
