#pragma once
// "QVN HL7 Table" as the table editor: opens a table file and, by its mode, adds a table, edits one
// or deletes one. Each save or delete is committed to the file at once. Its grid rows keep their
// own codes, edited in the element panel; the batch add dialog fills rows and the table report
// prints the file.

#include "libraries/ui/QvTableWindow.h"
#include "model/library/THL7Table.h"

#include <functional>

class QvIniFile;
class TQVNSettings;

class TfTableExt : public QvTableWindow {
    Q_OBJECT
public:
    enum Mode { Add, Delete, Edit };

    TfTableExt(Mode mode, TQVNSettings& settings, QWidget* parent = nullptr);

    // Asks for the table file to open (the frame's file dialog); empty when cancelled.
    std::function<QString(const QString& folder, const QString& filter)> askFile;
    // Runs a modal dialog of the editor (the batch add, the report); its result.
    std::function<int(QDialog& dialog)> runDialog;
    // Where the report dialog keeps its placement; none when null.
    QvIniFile* ini = nullptr;

    Mode mode() const { return mode_; }
    // The file opened, and opening one: the storage layer's message and no storage when it is no
    // table file.
    const QString& filePath() const { return filePath_; }
    bool openTableFile(const QString& path);
    // The index lines kept for the file (rebuilt when it was opened).
    QStringList& index() { return index_; }
    TQVNSettings& settings() const { return settings_; }

    // "Select Table File", "Batch", "Print Tables...", the row buttons.
    void bbTFilClick();
    void bbBatchClick();
    void bbPrintClick();
    void bbDeleteClick();
    void bbDelAllClick();
    void bbRestAllClick();

protected:
    void showEvent(QShowEvent* event) override;
    void bbSelectClick() override;
    void cellClicked(int row) override;
    void tableLoaded(const THL7Table& table) override;
    void reject() override;

private:
    void activate();
    void setupElementPanel();
    void setupGridEntry();
    bool inGrid(const QWidget* widget) const;
    void giveHint(int row);
    // The element panel for a code row; reset: the new-code values first.
    void checkElementPanel(int row, bool reset);
    void showElement(const THL7TableElement& element);
    void panelChanged();
    THL7TableElement panelValues() const;
    void saveTable();
    void deleteTable();
    void resetForNextTable();
    void addBatchRows(const QStringList& lines, const THL7TableElement* defaults);
    int lastDescriptionRow() const;

    const Mode mode_;
    TQVNSettings& settings_;
    QString filePath_;
    QString loadedName_;
    THL7TableElement defaults_;  // "Use defaults": each change in the panel replaces them
    bool activated_ = false;
    bool panelFilling_ = false;
};
