#pragma once
// The header editors of the profile page: each writes its text through to the current header as
// the analyst types; the event looks up its structure and description, the structure box follows
// the tree, the role is coloured against a comparison profile, and the element's position cannot
// be typed.
//
// Used on the user-interface thread.

#include "editor/ui/QvProfilePageWidgets.h"

#include <QObject>

class QvMainFrame;
class QvProfileDocument;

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

private:
    bool editorsFilling() const;
    void setEditorsFilling(bool filling);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    const QvProfilePageWidgets page_;
};
