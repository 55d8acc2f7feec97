/*
 * Holds the window's editor widgets in one array in QvElementEditor order, next to each editor's
 * own palette and the colours it was given last, so every call can reach an editor by its enum
 * value. apply writes a whole computed state into every editor, applyEdit writes only what an edit
 * result names, and clear empties the editors and gives back their own palettes. All colouring
 * goes through colour, which sets a palette only when the wanted colours differ from the last
 * ones. The constructor takes the palettes that colour and clear start from, so it must run before
 * the widgets are coloured.
 */
#include "profileview/ui/QvElementEditorPanel.h"

#include "model/library/LibraryRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

using E = QvElementEditor;

// The attribute numbers of the editors that carry one.
constexpr std::pair<E, int> kAttributeNumbers[] = {
    {E::ebName, 0}, {E::cbET, 1},     {E::cbOT, 2},     {E::ckRep, 3},    {E::seQuant, 4},       {E::sePos, 5},
    {E::ebItem, 6}, {E::ckUse, 7},    {E::cbDT, 8},     {E::ebLen, 9},    {E::ebTable, 10},      {E::ebDLink, 11},
    {E::seQuantMin, 12}, {E::ebDesc, 13}, {E::ebExample, -1}, {E::ebRef, -1}, {E::memImp, -1}, {E::memHL7, -1},
};

// Selects the entry of the box whose text is text (without case for the data types, whose box
// can be typed in: a type the library lacks is still shown).
void selectEntry(QComboBox* box, const QString& text) {
    const Qt::MatchFlags match = box->isEditable() ? Qt::MatchFixedString : Qt::MatchExactly | Qt::MatchCaseSensitive;
    // An empty text selects nothing: index -1 clears the selection instead of looking for an empty
    // entry.
    const int at = text.isEmpty() ? -1 : box->findText(text, match);
    box->setCurrentIndex(at);
    if (box->isEditable()) {
        // A typed data type the box lacks stays visible as edit text; the cursor goes to 0 so a
        // long text shows its start.
        if (at < 0)
            box->setEditText(text);
        box->lineEdit()->setCursorPosition(0);
    }
}

}  // namespace

QvElementEditorPanel::QvElementEditorPanel(const QvElementEditorWidgets& widgets) : w_(widgets) {
    // The order must follow the QvElementEditor values, since editor(e), colours_, palettes_ and
    // apply's state.editors all index by that value.
    editors_ = {w_.ebName, w_.ebDesc, w_.cbET,    w_.cbOT,   w_.ckRep,    w_.seQuantMin, w_.seQuant, w_.sePos,
                w_.ckPrim, w_.ckUse,  w_.cbDT,    w_.ebLenMin, w_.ebLen,  w_.ebTable,    w_.ebDLink, w_.ebExample,
                w_.ckFV,   w_.leRegex, w_.ebRef, w_.ebItem,  w_.memImp,   w_.memHL7,     w_.memPred};
    for (size_t i = 0; i < editors_.size(); ++i) {
        Q_ASSERT(editors_[i]);
        // Taken before any colouring, so colour and clear always start from the editor's own
        // palette, never from a highlighted one.
        palettes_[i] = editors_[i]->palette();
    }
    // Editors missing from kAttributeNumbers, such as ckPrim or memPred, get no property at all.
    for (const auto& [e, number] : kAttributeNumbers)
        editor(e)->setProperty(kAttributeNumber, number);
    // The flag label's own palette: apply and applyEdit recolour the flag from it each time, so
    // colours never pile up.
    labelPalette_ = w_.stBogusTable->palette();
}

bool QvElementEditorPanel::contains(const QWidget* widget) const {
    return widget && std::find(editors_.begin(), editors_.end(), widget) != editors_.end();
}

void QvElementEditorPanel::colour(QWidget* widget, const QvEditorShow& show, const QColor& highlight) {
    // widget must be one of the panel's editors; i is its place in editors_ and in the parallel
    // arrays.
    const size_t i = size_t(std::find(editors_.begin(), editors_.end(), widget) - editors_.begin());
    const Colours wanted{show.colour, show.highlightFont, highlight.rgba(), false};
    const Colours& last = colours_[i];
    // own is true after construction and after clear, so the first colouring then always sets a
    // palette; after that, e.g. a second Highlight with the same rgba and font flag, nothing is
    // set.
    if (!last.own && last.role == wanted.role && last.highlightFont == wanted.highlightFont && last.highlight == wanted.highlight)
        return;
    colours_[i] = wanted;
    // Built from the saved palette, so switching from Highlight back to Window drops the highlight
    // instead of keeping it.
    QPalette p = palettes_[i];
    QColor background = p.color(QPalette::Active, QPalette::Base);
    if (show.colour == QvColourRole::Shadow)
        background = p.color(QPalette::Active, QPalette::Dark);
    else if (show.colour == QvColourRole::Highlight)
        background = highlight;
    // All three groups get the colour, so it holds when the window is inactive and when the editor
    // is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        if (show.highlightFont)
            p.setColor(group, QPalette::Text, highlight);
    }
    widget->setPalette(p);
}

void QvElementEditorPanel::apply(const QvEditorState& state, const QColor& highlight) {
    if (!state.fills)
        return;
    for (int i = 0; i < kElementEditorCount; ++i) {
        const QvEditorShow& show = state.editors[size_t(i)];
        QWidget* widget = editors_[size_t(i)];
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(show.text);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            selectEntry(box, show.text);
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(show.checked);
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(show.value);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            memo->setPlainText(show.text);
        widget->setEnabled(show.enabled);
        // Check boxes keep their own palette; every other editor is coloured.
        if (!qobject_cast<QCheckBox*>(widget))
            colour(widget, show, highlight);
    }
    QFont label = w_.stExVal->font();
    label.setBold(state.exampleLabelBold);
    w_.stExVal->setFont(label);
    QPalette flag = labelPalette_;
    flag.setColor(QPalette::WindowText, highlight);
    w_.stBogusTable->setPalette(flag);
    w_.stBogusTable->setText(state.tableFlag);
    // An empty flag hides the label.
    w_.stBogusTable->setVisible(!state.tableFlag.isEmpty());
}

void QvElementEditorPanel::applyEdit(const QvEditResult& result, const QColor& highlight) {
    for (const auto& [e, hint] : result.hints) {
        QWidget* widget = editor(e);
        const QSignalBlocker quiet(widget);
        // A text hint changes line edits, spin boxes and memos; for a combo box or check box it is
        // ignored.
        if (hint.text) {
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                edit->setText(*hint.text);
            else if (auto* spin = qobject_cast<QSpinBox*>(widget))
                spin->setValue(hint.text->toInt());
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
                memo->setPlainText(*hint.text);
        }
        if (hint.checked)
            if (auto* check = qobject_cast<QCheckBox*>(widget))
                check->setChecked(*hint.checked);
        if (hint.enabled)
            widget->setEnabled(*hint.enabled);
        // The half of the colour a hint leaves out comes from the last colours: e.g. a hint of
        // only highlightFont true on an editor last shown Shadow gives Shadow with the highlight
        // font; an editor still on its own palette counts as Window without it.
        if ((hint.colour || hint.highlightFont) && !qobject_cast<QCheckBox*>(widget)) {
            const Colours& last = colours_[size_t(e)];
            QvEditorShow show;
            show.colour = hint.colour.value_or(last.own ? QvColourRole::Window : last.role);
            show.highlightFont = hint.highlightFont.value_or(!last.own && last.highlightFont);
            colour(widget, show, highlight);
        }
    }
    if (result.exampleLabelBold) {
        QFont label = w_.stExVal->font();
        label.setBold(*result.exampleLabelBold);
        w_.stExVal->setFont(label);
    }
    // An absent flag leaves the label as it is; an empty one hides it.
    if (result.tableFlag) {
        QPalette flag = labelPalette_;
        flag.setColor(QPalette::WindowText, highlight);
        w_.stBogusTable->setPalette(flag);
        w_.stBogusTable->setText(*result.tableFlag);
        w_.stBogusTable->setVisible(!result.tableFlag->isEmpty());
    }
}

void QvElementEditorPanel::clear() {
    for (size_t i = 0; i < editors_.size(); ++i) {
        QWidget* widget = editors_[i];
        // Emptying changes no element: a spin box would report it as a change.
        const QSignalBlocker quiet(widget);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            selectEntry(box, QString());
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(false);
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(0);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            memo->clear();
        widget->setPalette(palettes_[i]);
        // Marks the editor as on its own palette, so the next colour call sets a palette whatever
        // it asks for.
        colours_[i] = Colours();
    }
    QFont label = w_.stExVal->font();
    label.setBold(false);
    w_.stExVal->setFont(label);
    w_.stBogusTable->setPalette(labelPalette_);
    w_.stBogusTable->hide();
}

// The box keeps showing what it showed: a box refilled from empty would select its first entry.
void QvElementEditorPanel::setDataTypes(const QList<std::shared_ptr<const TDataTypes>>& records) {
    const QString shown = w_.cbDT->currentText();
    // Clearing and refilling would otherwise report index changes of the box.
    const QSignalBlocker quiet(w_.cbDT);
    w_.cbDT->clear();
    for (const std::shared_ptr<const TDataTypes>& record : records)
        w_.cbDT->addItem(record->DT, QVariant::fromValue(record));
    selectEntry(w_.cbDT, shown);
}

std::shared_ptr<const TDataTypes> QvElementEditorPanel::dataTypeAt(int index) const {
    // An index with no entry, or an entry without a record, gives a null pointer.
    return w_.cbDT->itemData(index).value<std::shared_ptr<const TDataTypes>>();
}
