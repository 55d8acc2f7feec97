#pragma once
// The header editors of the profile page: each writes its text through to the current header as
// the analyst types; the event looks up its structure and description, the structure box follows
// the tree, the role is coloured against a comparison profile, and the element's position cannot
// be typed. The processing-rule and query switches write to the header too, and leaving the header
// panel keeps what its editors hold.
//
// Used on the user-interface thread.

#include "editor/ui/QvProfilePageWidgets.h"

#include <QObject>

class QvMainFrame;
class QvProfileDocument;
class TMsgStats;

class QvHeaderPart : public QObject {
    Q_OBJECT
public:
    QvHeaderPart(QvMainFrame& frame, QvProfileDocument& document, const QvProfilePageWidgets& page,
                 QObject* parent = nullptr);

    void ebSpecnameChange(const QString& text);
    void ebETChange(const QString& text);
    void ebStructChange(const QString& text);
    void rgRoleClick();
    void sePosChange();
    void ckPRuleClick();
    void ckQryMsgClick();
    void pnlSpecExit();
    // The header editors' texts and the conformance type into header.
    void copyEditorsToHeader(TMsgStats& header) const;

private:
    // The switches apply to a selected element: the root is selected when none is.
    void selectRootWhenNone();
    void colourHeaderChoice(QWidget* control, bool different);
    bool editorsFilling() const;
    void setEditorsFilling(bool filling);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    const QvProfilePageWidgets page_;
};
