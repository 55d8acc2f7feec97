/*
 * Runs a picture library dialog. Pictures stored in the settings file are decoded, stretched into
 * white square images and listed as icons, each item keeping its image in its data. Adding loads a
 * file and squares it the same way, and deleting removes the current item. Whichever button closes
 * the dialog, done() saves every listed picture back as JPEG under its item's text; only OK with a
 * current item sets the chosen picture.
 */
#include "publishing/diagrams/ui/TfBMPLib.h"

#include "platform/QvPrompter.h"
#include "publishing/diagrams/QvPictureLibrary.h"

#include <QBuffer>
#include <QFileDialog>
#include <QPainter>

namespace {

const QString kFilter = QStringLiteral("All (*.bmp, *.wmf)|*.bmp;*.wmf|Bitmaps (*.bmp)|*.bmp|Metafiles (*.wmf)|*.wmf");
constexpr int kPictureRole = Qt::UserRole;

QImage square(const QImage& image) {
    QImage picture(QvPictureLibrary::kSide, QvPictureLibrary::kSide, QImage::Format_RGB888);
    // The white fill shows through any transparency in the source. The source is stretched to the
    // full side, so its proportions are not kept.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(picture.rect(), image);
    return picture;
}

// The dialog filter "text|patterns|..." as Qt writes it: "text (patterns);;...".
QString libraryFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are taken in pairs and an odd last part is dropped; the default filter becomes "All
    // (*.bmp *.wmf);;Bitmaps (*.bmp);;Metafiles (*.wmf)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

TfBMPLib::TfBMPLib(const QString& settingsPath, QWidget* parent) : QDialog(parent), settingsPath_(settingsPath) {
    ui.setupUi(this);
    ui.lvImages->addAction(ui.miAddImage);
    ui.lvImages->addAction(ui.miDeleteImage);
    for (const QvLibraryPicture& p : QvPictureLibrary::read(settingsPath))
        add(p.name, square(QImage::fromData(p.jpeg)));
    askFile = [this](const QString& filter) { return QFileDialog::getOpenFileName(this, {}, {}, libraryFilter(filter)); };
    connect(ui.btnAdd, &QPushButton::clicked, this, &TfBMPLib::AddImageClick);
    connect(ui.miAddImage, &QAction::triggered, this, &TfBMPLib::AddImageClick);
    connect(ui.btnDelete, &QPushButton::clicked, this, &TfBMPLib::DeleteImageClick);
    connect(ui.miDeleteImage, &QAction::triggered, this, &TfBMPLib::DeleteImageClick);
    connect(ui.btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfBMPLib::add(const QString& name, const QImage& picture) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), name, ui.lvImages);
    item->setData(kPictureRole, picture);
}

void TfBMPLib::AddImageClick() {
    const QString path = askFile(kFilter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (image.isNull()) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to load picture: ") + path);
        return;
    }
    add(QvPictureLibrary::pictureName(path), square(image));
}

// With no current item this deletes a null pointer and so does nothing.
void TfBMPLib::DeleteImageClick() { delete ui.lvImages->currentItem(); }

void TfBMPLib::writeLibrary() const {
    QList<QvLibraryPicture> pictures;
    for (int i = 0; i < ui.lvImages->count(); ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ui.lvImages->item(i)->data(kPictureRole).value<QImage>().save(&buffer, "JPG");
        pictures.append({ui.lvImages->item(i)->text(), jpeg});
    }
    QvPictureLibrary::write(settingsPath_, pictures);
}

void TfBMPLib::done(int result) {
    if (result == Accepted && ui.lvImages->currentItem())
        chosen_ = ui.lvImages->currentItem()->data(kPictureRole).value<QImage>();
    writeLibrary();
    QDialog::done(result);
}
