/*
 * Dialog that edits an object's text and font and collects an optional vocabulary binding. The
 * font button goes through chooseFont and keeps the record's color. A vocabulary drop on the
 * text's viewport is caught by eventFilter and parsed by takeVocabulary. result() then reads back
 * the text, the font record, the default-font box and the binding.
 */
#include "publishing/diagrams/ui/TfTE.h"

#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/TfDraw.h"

#include <QDropEvent>
#include <QFontDialog>
#include <QMimeData>

TfTE::TfTE(const QString& text, const QvFontRecord& font, const QStringList& specStrings, QWidget* parent)
    : QDialog(parent), font_(font) {
    ui.setupUi(this);
    ui.memText->setPlainText(text);
    ui.memText->setFont(QvDiagramPaint::font(font));
    ui.cbSpecStrings->addItems(specStrings);
    // No special string starts out selected; activating one replaces the whole text.
    ui.cbSpecStrings->setCurrentIndex(-1);
    ui.cbSpecStrings->setVisible(!specStrings.isEmpty());
    ui.lblSpecStrings->setVisible(!specStrings.isEmpty());
    connect(ui.cbSpecStrings, &QComboBox::activated, this,
            [this](int i) { ui.memText->setPlainText(ui.cbSpecStrings->itemText(i)); });
    connect(ui.btnFont, &QPushButton::clicked, this, &TfTE::btnFontClick);
    connect(ui.buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    chooseFont = [this](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, this);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    };
    ui.memText->setAcceptDrops(true);
    // Drag events reach the viewport rather than the text edit itself, so the filter sits there.
    ui.memText->viewport()->installEventFilter(this);
}

QvTextEditResult TfTE::result() const {
    return {ui.memText->toPlainText(), font_, ui.ckDefaultFont->isChecked(), binding_};
}

void TfTE::takeVocabulary(const QByteArray& data) {
    const QStringList parts = QString::fromUtf8(data).split(u'\n');
    const int kind = parts.value(0).toInt();
    // Only data of exactly three lines with a known kind binds: "2\nK\nV" binds kindLetters()[2] +
    // "K", while a value holding a newline gives more lines and is ignored.
    if (parts.size() == 3 && kind >= 0 && kind < QvDiagramCanvas::kindLetters().size())
        binding_ = QvDiagramCanvas::kindLetters()[kind] + parts[1];
}

void TfTE::btnFontClick() {
    if (const auto chosen = chooseFont(ui.memText->font())) {
        // The font dialog carries no color, so the record keeps its own.
        font_ = QvDiagramPaint::fontRecord(*chosen, font_.Color);
        ui.memText->setFont(*chosen);
    }
}

bool TfTE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(QvDiagramMime::kVocabulary))
            return QDialog::eventFilter(watched, event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            takeVocabulary(drop->mimeData()->data(QvDiagramMime::kVocabulary));
        // Consuming the drop keeps the text edit from inserting the data as text.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
