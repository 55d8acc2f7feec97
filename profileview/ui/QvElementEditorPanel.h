#pragma once
// The element editors of a window, as one object: shows an element's editor state
// (QvEditorStates::computeEditorState) in them, empties them, and gives each editor its attribute
// number. The window owns the widgets; the panel only points at them.

#include "engine/profile/QvEditorState.h"
#include "engine/profile/QvElementEditService.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class TDataTypes;

Q_DECLARE_METATYPE(std::shared_ptr<const TDataTypes>)

struct QvElementEditorWidgets {
    QLineEdit* ebName = nullptr;
    QLineEdit* ebDesc = nullptr;
    QComboBox* cbET = nullptr;
    QComboBox* cbOT = nullptr;
    QCheckBox* ckRep = nullptr;
    QSpinBox* seQuantMin = nullptr;
    QSpinBox* seQuant = nullptr;
    QSpinBox* sePos = nullptr;
    QCheckBox* ckPrim = nullptr;
    QCheckBox* ckUse = nullptr;
    QComboBox* cbDT = nullptr;
    QLineEdit* ebLenMin = nullptr;
    QLineEdit* ebLen = nullptr;
    QLineEdit* ebTable = nullptr;
    QLineEdit* ebDLink = nullptr;
    QLineEdit* ebExample = nullptr;
    QCheckBox* ckFV = nullptr;
    QLineEdit* leRegex = nullptr;
    QLineEdit* ebRef = nullptr;
    QLineEdit* ebItem = nullptr;
    QPlainTextEdit* memImp = nullptr;
    QPlainTextEdit* memHL7 = nullptr;
    QPlainTextEdit* memPred = nullptr;
    QLabel* stExVal = nullptr;       // "Example Value"
    QLabel* stBogusTable = nullptr;  // the table flag
};

class QvElementEditorPanel {
public:
    // The widget property that holds an editor's attribute number, which the comparison display
    // uses to name the attribute: 0-13, -1 for the editors of free text.
    static constexpr const char* kAttributeNumber = "attributeNumber";

    // Every widget must be given; each gets its attribute number.
    explicit QvElementEditorPanel(const QvElementEditorWidgets& widgets);

    QWidget* editor(QvElementEditor e) const { return editors_[size_t(e)]; }
    bool contains(const QWidget* widget) const;

    // Shows the state; nothing when it does not fill the editors. highlight is the colour of a
    // value that breaks a rule.
    void apply(const QvEditorState& state, const QColor& highlight);
    // Shows what an edit asks for: texts, checks, enabled states and colours of the editors it
    // names (a colour not named stays as it was), the table flag and the example label. Signals of
    // the editors are blocked while their texts change.
    void applyEdit(const QvEditResult& result, const QColor& highlight);
    // Empties every editor and gives each its own colours again (no element shown); which editors
    // are enabled is left as it is.
    void clear();
    // The data type box's entries: each data type's mnemonic, carrying its record.
    void setDataTypes(const QList<std::shared_ptr<const TDataTypes>>& records);
    // The record of a data type box entry; null for none.
    std::shared_ptr<const TDataTypes> dataTypeAt(int index) const;

    const QvElementEditorWidgets& widgets() const { return w_; }

private:
    void colour(QWidget* widget, const QvEditorShow& show, const QColor& highlight);

    QvElementEditorWidgets w_;
    std::array<QWidget*, kElementEditorCount> editors_{};
    std::array<QPalette, kElementEditorCount> palettes_{};  // each editor's own, taken at the start
    // The colours each editor was given last: a palette is set only when they change, since
    // setting one reaches every child and style of the widget (most clicks change few colours).
    struct Colours {
        QvColourRole role = QvColourRole::Window;
        bool highlightFont = false;
        QRgb highlight = 0;
        bool own = true;  // the editor's own palette
    };
    std::array<Colours, kElementEditorCount> colours_{};
    QPalette labelPalette_;
};
