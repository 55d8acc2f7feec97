#pragma once
// The profile page's element editors as plain widgets on a host, named as the main window's form
// names them, for tests of what drives them without the window. Each joins the host's layout when
// it has one.

#include "profileview/ui/QvElementEditorPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

template <typename Widget>
Widget* makeStandInWidget(QWidget& host, const char* name) {
    auto* widget = new Widget(&host);
    widget->setObjectName(QString::fromLatin1(name));
    if (host.layout())
        host.layout()->addWidget(widget);
    return widget;
}

inline QvElementEditorWidgets makeStandInElementEditors(QWidget& host) {
    const auto line = [&host](const char* name) { return makeStandInWidget<QLineEdit>(host, name); };
    const auto box = [&host](const char* name) { return makeStandInWidget<QCheckBox>(host, name); };
    const auto choice = [&host](const char* name) { return makeStandInWidget<QComboBox>(host, name); };
    const auto spin = [&host](const char* name) { return makeStandInWidget<QSpinBox>(host, name); };
    const auto text = [&host](const char* name) { return makeStandInWidget<QPlainTextEdit>(host, name); };
    const auto label = [&host](const char* name) { return makeStandInWidget<QLabel>(host, name); };
    return {line("ebName"),    line("ebDesc"),     choice("cbET"),  choice("cbOT"),   box("ckRep"),
            spin("seQuantMin"), spin("seQuant"),   spin("sePos"),   box("ckPrim"),    box("ckUse"),
            choice("cbDT"),    line("ebLenMin"),   line("ebLen"),   line("ebTable"),  line("ebDLink"),
            line("ebExample"), box("ckFV"),        line("leRegex"), line("ebRef"),    line("ebItem"),
            text("memImp"),    text("memHL7"),     text("memPred"), label("stExVal"), label("stBogusTable")};
}
