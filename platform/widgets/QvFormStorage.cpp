/*
 * Reads and writes a window's placement and chosen control values in its ini-file section.
 * Property strings such as "lblQVNVer.Caption" are split by targetOf into a widget, found by
 * object name, and a property name. The static Read/Write functions then switch on the widget's Qt
 * class to handle the value as text, or as a string list for Items and Strings. Restore applies
 * size, placement, window state and each listed property from the file, and Save writes them back
 * between beginUpdate and endUpdate. keepPlacement restores a dialog once, then saves it at every
 * finish through a storage object the connection keeps alive.
 */
#include "platform/widgets/QvFormStorage.h"

#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// A control found from a property string and the text after its first dot; a null widget means
// nothing matched.
struct Target {
    QWidget* widget = nullptr;
    QString name;  // Caption, Text, Checked, ...
};

// Splits at the first dot, so "rgGEnc.Items" gives the child "rgGEnc" and "Items". No dot, a
// leading dot or a null form gives an empty Target. The form itself matches when its own object
// name is the prefix; otherwise findChild searches its descendants, and a miss leaves widget null.
Target targetOf(QWidget* form, const QString& property) {
    const qsizetype dot = property.indexOf(u'.');
    if (!form || dot <= 0)
        return {};
    QWidget* w = form->objectName() == property.left(dot) ? form : form->findChild<QWidget*>(property.left(dot));
    return {w, property.mid(dot + 1)};
}

// A radio group is a group box whose radio buttons are its items, in the order they were made.
QList<QRadioButton*> radioItems(QWidget* w) {
    // Any widget that is not a group box, or a box without radio buttons, gives an empty list,
    // which callers take as "not a radio group".
    auto* box = qobject_cast<QGroupBox*>(w);
    return box ? box->findChildren<QRadioButton*>() : QList<QRadioButton*>();
}

// Returns false and leaves value untouched for any other class; check boxes and radio buttons
// count as QAbstractButton.
bool readText(QWidget* w, QString& value) {
    if (auto* label = qobject_cast<QLabel*>(w))
        value = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        value = edit->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        value = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        value = box->title();
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        value = combo->currentText();
    else
        return false;
    return true;
}

bool writeText(QWidget* w, const QString& value) {
    // For a combo box, setCurrentText selects a matching item, or sets the edit text when the
    // combo is editable.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(value);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(value);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentText(value);
    else
        return false;
    return true;
}

int itemIndex(QWidget* w, bool& ok) {
    // ok says whether the widget has an index at all; -1 with ok true is a combo, list or radio
    // group with nothing selected. Example: a group whose second radio button is checked gives 1.
    ok = true;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentRow();
    const QList<QRadioButton*> items = radioItems(w);
    // Any other widget gives -1 with ok false.
    ok = !items.isEmpty();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

// For a radio group, an out-of-range index checks nothing but still returns true: true only means
// the widget takes an index.
bool setItemIndex(QWidget* w, int index) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(index);
    else if (auto* list = qobject_cast<QListWidget*>(w))
        list->setCurrentRow(index);
    else if (const QList<QRadioButton*> items = radioItems(w); !items.isEmpty()) {
        if (index >= 0 && index < items.size())
            items.at(index)->setChecked(true);
    } else
        return false;
    return true;
}

// The strip along a window's top edge that the user drags it by.
QRect titleBar(const QWidget* form, QPoint topLeft) {
    // At least one pixel, so the on-screen test below never compares against a zero height.
    const int height = qMax(form->style()->pixelMetric(QStyle::PM_TitleBarHeight), 1);
    // Measured from topLeft, the stored place, not from where the window is now.
    return QRect(topLeft, QSize(form->width(), height));
}

// The whole height of the bar and at least a third of its width on one screen: the user can grab it.
bool titleBarOnScreen(const QRect& bar) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&bar](const QScreen* screen) {
        const QRect shown = screen->availableGeometry().intersected(bar);
        // Example: a 900-pixel-wide bar passes when its full height and at least 300 pixels of its
        // width lie in one screen's available area. With no screens, any_of is false and the
        // window is centred instead.
        return shown.height() == bar.height() && shown.width() * 3 >= bar.width();
    });
}

// Centred over the owner's window while it is shown, else over the screen; never with its top
// left corner off that screen.
QPoint centredPosition(const QWidget* form) {
    // The owner is the top-level window of the form's parent; a form without a parent is centred
    // on the primary screen.
    const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    const bool ownerShown = owner && owner->isVisible();
    QScreen* screen = ownerShown ? owner->screen() : QGuiApplication::primaryScreen();
    // No screen at all keeps the current position.
    if (!screen)
        return form->pos();
    const QRect area = screen->availableGeometry();
    const QRect over = ownerShown ? owner->frameGeometry() : area;
    QRect placed(QPoint(), form->frameGeometry().size());
    placed.moveCenter(over.center());
    // Each axis is clamped between the area's start and the last coordinate at which the whole
    // frame fits. qMax keeps the upper bound from falling below the lower one for a frame larger
    // than the area. Example: area 0..1919 and a frame 2000 wide give x = 0.
    return QPoint(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width() + 1)),
                  qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() - placed.height() + 1)));
}

}  // namespace

// Only one trailing backslash is dropped, so "fMain\" and "fMain" name the same section.
QvFormStorage::QvFormStorage(QvIniFile& ini, QWidget* form, const QString& path, Keeps keep, QStringList properties)
    : ini_(ini), form_(form), section_(path.endsWith(u'\\') ? path.chopped(1) : path), keep_(keep),
      properties_(std::move(properties)) {}

QString QvFormStorage::listSection(const QString& property) const {
    // Every dot becomes an underscore. Example: section "fMsgGenOpt" and "vLOpts.Strings" give
    // "fMsgGenOpt\vLOpts_Strings".
    return section_ + u'\\' + QString(property).replace(u'.', u'_');
}

bool QvFormStorage::IsListProperty(const QString& property) {
    // Decided by the suffix alone, whatever the control is.
    return property.endsWith(QStringLiteral(".Items")) || property.endsWith(QStringLiteral(".Strings"));
}

bool QvFormStorage::ReadProperty(QWidget* form, const QString& property, QString& value) {
    const Target t = targetOf(form, property);
    if (!t.widget)
        return false;
    // Caption and Text are treated alike: the widget's text.
    if (t.name == u"Caption" || t.name == u"Text")
        return readText(t.widget, value);
    if (t.name == u"Checked") {
        if (auto* button = qobject_cast<QAbstractButton*>(t.widget))
            value = QvIniFile::boolText(button->isChecked());
        else if (auto* box = qobject_cast<QGroupBox*>(t.widget))
            value = QvIniFile::boolText(box->isChecked());
        else
            return false;
        return true;
    }
    if (t.name == u"Value") {
        if (auto* spin = qobject_cast<QSpinBox*>(t.widget))
            value = QString::number(spin->value());
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(t.widget))
            value = QString::number(spin->value());
        else
            return false;
        return true;
    }
    if (t.name == u"ItemIndex") {
        bool ok = false;
        const int index = itemIndex(t.widget, ok);
        // value always gets the number, "-1" when nothing is selected; the return value says
        // whether the widget has an index.
        value = QString::number(index);
        return ok;
    }
    // An unknown property name returns false with value unchanged.
    return false;
}

bool QvFormStorage::WriteProperty(QWidget* form, const QString& property, const QString& value) {
    const Target t = targetOf(form, property);
    if (!t.widget)
        return false;
    if (t.name == u"Caption" || t.name == u"Text")
        return writeText(t.widget, value);
    if (t.name == u"Checked") {
        if (auto* button = qobject_cast<QAbstractButton*>(t.widget))
            button->setChecked(QvIniFile::parseBool(value, button->isChecked()));
        else if (auto* box = qobject_cast<QGroupBox*>(t.widget))
            box->setChecked(QvIniFile::parseBool(value, box->isChecked()));
        else
            return false;
        return true;
    }
    // ok stays false for Value on any other widget, and for text that is not a number; the spin
    // box then keeps its value. setValue clamps to the spin box's range.
    bool ok = false;
    if (t.name == u"Value") {
        if (auto* spin = qobject_cast<QSpinBox*>(t.widget)) {
            const int v = value.toInt(&ok);
            if (ok)
                spin->setValue(v);
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(t.widget)) {
            const double v = value.toDouble(&ok);
            if (ok)
                spin->setValue(v);
        }
        return ok;
    }
    if (t.name == u"ItemIndex") {
        const int index = value.toInt(&ok);
        // Non-numeric text returns false without touching the widget.
        return ok && setItemIndex(t.widget, index);
    }
    return false;
}

bool QvFormStorage::ReadListProperty(QWidget* form, const QString& property, QStringList& items) {
    const Target t = targetOf(form, property);
    // Cleared before the type tests, so an unknown or null control (every cast fails) leaves items
    // empty and returns false.
    items.clear();
    if (auto* combo = qobject_cast<QComboBox*>(t.widget)) {
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    } else if (auto* list = qobject_cast<QListWidget*>(t.widget)) {
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(t.widget)) {
        // One item per line; an empty editor gives one empty item.
        items = memo->toPlainText().split(u'\n');
    } else if (const QList<QRadioButton*> radios = radioItems(t.widget); !radios.isEmpty()) {
        for (QRadioButton* r : radios)
            items.append(r->text());
    } else {
        return false;
    }
    return true;
}

bool QvFormStorage::WriteListProperty(QWidget* form, const QString& property, const QStringList& items) {
    const Target t = targetOf(form, property);
    if (auto* combo = qobject_cast<QComboBox*>(t.widget)) {
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(items);
        // The previous text is selected again after refilling; if it is gone, findText gives -1
        // and the combo shows no selection.
        combo->setCurrentIndex(combo->findText(current));
    } else if (auto* list = qobject_cast<QListWidget*>(t.widget)) {
        list->clear();
        list->addItems(items);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(t.widget)) {
        // Joined with newlines, the inverse of the split in ReadListProperty.
        memo->setPlainText(items.join(u'\n'));
    } else if (const QList<QRadioButton*> radios = radioItems(t.widget); !radios.isEmpty()) {
        // The group's buttons are made by its form; stored texts rename as many as there are.
        for (int i = 0; i < radios.size() && i < items.size(); ++i)
            radios.at(i)->setText(items.at(i));
    } else {
        return false;
    }
    return true;
}

void QvFormStorage::Restore() {
    if (!form_)
        return;
    QWidget* form = form_;
    if (keep_ & Keep::Size) {
        // Each side defaults to the current one, and a stored side of zero or less skips the
        // resize.
        const int w = ini_.readInteger(section_, QStringLiteral("Width"), form->width());
        const int h = ini_.readInteger(section_, QStringLiteral("Height"), form->height());
        if (w > 0 && h > 0)
            form->resize(w, h);
    }
    // Only a window whose placement is kept is placed: a page keeps just its controls' values.
    if (form->isWindow() && ((keep_ & Keep::Size) || (keep_ & Keep::Position)))
        restorePosition(form);
    if (keep_ & Keep::State) {
        const int state = ini_.readInteger(section_, QStringLiteral("WindowState"), 0);
        // 2 is maximised, 1 minimised, anything else normal: the codes Save writes.
        form->setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
    }
    // A list is restored only when its section exists and a plain value only when its key exists,
    // so controls keep their defaults until something has been saved.
    for (const QString& property : properties_) {
        if (IsListProperty(property)) {
            if (ini_.sectionExists(listSection(property)))
                WriteListProperty(form, property, ini_.readStringList(listSection(property)));
        } else if (ini_.valueExists(section_, property)) {
            WriteProperty(form, property, ini_.readString(section_, property));
        }
    }
}

// A stored place is kept while its title bar can still be grabbed (a screen may have gone since).
void QvFormStorage::restorePosition(QWidget* form) {
    // Left and Top must both be stored, and Position kept; with Keep::Size alone the window is
    // always centred.
    const bool stored = (keep_ & Keep::Position) && ini_.valueExists(section_, QStringLiteral("Left")) &&
                        ini_.valueExists(section_, QStringLiteral("Top"));
    const QPoint place(ini_.readInteger(section_, QStringLiteral("Left"), 0), ini_.readInteger(section_, QStringLiteral("Top"), 0));
    form->move(stored && titleBarOnScreen(titleBar(form, place)) ? place : centredPosition(form));
}

void QvFormStorage::Save() {
    if (!form_)
        return;
    QWidget* form = form_;
    ini_.beginUpdate();
    // A window that was never shown has no placement of its own worth keeping.
    if (form->testAttribute(Qt::WA_WState_ExplicitShowHide) || form->isVisible()) {
        if (keep_ & Keep::Size) {
            ini_.writeInteger(section_, QStringLiteral("Width"), form->width());
            ini_.writeInteger(section_, QStringLiteral("Height"), form->height());
        }
        if (keep_ & Keep::Position) {
            ini_.writeInteger(section_, QStringLiteral("Left"), form->x());
            ini_.writeInteger(section_, QStringLiteral("Top"), form->y());
        }
        if (keep_ & Keep::State) {
            const Qt::WindowStates s = form->windowState();
            ini_.writeInteger(section_, QStringLiteral("WindowState"),
                              s & Qt::WindowMaximized ? 2 : s & Qt::WindowMinimized ? 1 : 0);
        }
    }
    for (const QString& property : properties_) {
        if (IsListProperty(property)) {
            QStringList items;
            // A control the form lacks writes nothing, so its earlier stored value stays in the
            // file.
            if (ReadListProperty(form, property, items))
                ini_.writeStringList(listSection(property), items);
        } else if (QString value; ReadProperty(form, property, value)) {
            ini_.writeString(section_, property, value);
        }
    }
    ini_.endUpdate();
}

void QvFormStorage::keepPlacement(QvIniFile& ini, QDialog* form, const QString& path, Keeps keep) {
    // The lambda keeps the shared storage alive for as long as the connection. The connection uses
    // the dialog as its context, so it ends when the dialog is destroyed.
    auto storage = std::make_shared<QvFormStorage>(ini, form, path, keep, QStringList());
    storage->Restore();
    // finished is emitted on accept and reject alike, so the placement is stored however the
    // dialog closes.
    QObject::connect(form, &QDialog::finished, form, [storage] {
        try {
            storage->Save();
        } catch (const QvIoError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    });
}
