#pragma once
// A window's form storage: its size (and, as chosen, its state and position) and the values of
// some of its controls, kept in the program's ini file under a path named after the window
// ("fMain\", "fValServ\", ...).
//
// Layout in the ini file: the section named by the path without its trailing "\" holds "Width",
// "Height", "Left", "Top", "WindowState" and one key per control value, named as the property is
// ("lblQVNVer.Caption"); a list property ("rgGEnc.Items", "vLOpts.Strings") is a list section of
// its own, the path and the property with "_" for "." ("fMsgGenOpt\vLOpts_Strings").
//
// Properties name a control by its object name and one of Caption, Text, Checked, Value,
// ItemIndex, Items, Strings. A control the window does not have (yet) is skipped, and its stored
// value is left in the file. Booleans are written "TRUE"/"FALSE".

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QPointer>

class QDialog;
class QvIniFile;
class QWidget;

class QvFormStorage {
public:
    enum class Keep { Size = 1, State = 2, Position = 4 };
    Q_DECLARE_FLAGS(Keeps, Keep)

    QvFormStorage(QvIniFile& ini, QWidget* form, const QString& path, Keeps keep, QStringList properties);

    const QString& section() const { return section_; }
    // Sets the window and the controls from the file; values not stored leave them as they are. A
    // window with no stored place, or one whose title bar would be off every screen, is centred over
    // its owner (over the screen when the owner is hidden).
    void Restore();
    // Writes the controls' values and, unless the window was never shown, its placement. Throws
    // QvIoError when the ini file cannot be written.
    void Save();

    // Restores a dialog's placement now and stores it each time the dialog finishes; a failed
    // store is shown through the prompter.
    static void keepPlacement(QvIniFile& ini, QDialog* form, const QString& path, Keeps keep);

    // The stored text of one property of a control ("TRUE"/"FALSE" for booleans); empty and false
    // when the control or the property is unknown.
    static bool ReadProperty(QWidget* form, const QString& property, QString& value);
    static bool WriteProperty(QWidget* form, const QString& property, const QString& value);
    static bool IsListProperty(const QString& property);
    static bool ReadListProperty(QWidget* form, const QString& property, QStringList& items);
    static bool WriteListProperty(QWidget* form, const QString& property, const QStringList& items);

private:
    QString listSection(const QString& property) const;
    void restorePosition(QWidget* form);

    QvIniFile& ini_;
    QPointer<QWidget> form_;
    QString section_;
    Keeps keep_;
    QStringList properties_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QvFormStorage::Keeps)
