#pragma once
// "QVN Text Edit": the text of a diagram object with its font. A vocabulary entry dropped on the
// text binds the object to it (kind letter + key); the text itself stays as it is.

#include "publishing/diagrams/QvDiagramCanvas.h"

#include "ui_fTE.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class TfTE : public QDialog {
    Q_OBJECT
public:
    TfTE(const QString& text, const QvFontRecord& font, const QStringList& specStrings, QWidget* parent = nullptr);

    QvTextEditResult result() const;
    // A drop of a vocabulary entry's drag data ("kind\nkey\nvalue").
    void takeVocabulary(const QByteArray& data);
    // The font dialog, started from the text's font; replaced in tests.
    std::function<std::optional<QFont>(const QFont& initial)> chooseFont;

    Ui::fTE ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnFontClick();

    QvFontRecord font_;
    QString binding_;
};
