/*
 * Fills the legend dialog from the node image list. It shows the plain folder and page, then one
 * picture and caption for each legend entry, where each picture is the image at that entry's page
 * index.
 */
#include "editor/ui/TfLegend.h"

#include "platform/widgets/QvFormFont.h"
#include "profileview/ui/QvNodeImages.h"

namespace {

constexpr int kImageSize = 16;
// The uncoloured closed folder and page of the node image list.
constexpr int kPlainFolder = 0;
constexpr int kPlainPage = 2;

}  // namespace

TfLegend::TfLegend(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    const QList<QIcon>& images = QvNodeImages::images();
    ui.imgFolder->setPixmap(images.at(kPlainFolder).pixmap(kImageSize, kImageSize));
    ui.imgPage->setPixmap(images.at(kPlainPage).pixmap(kImageSize, kImageSize));
    QLabel* const pictures[] = {ui.imgLegend1, ui.imgLegend2, ui.imgLegend3, ui.imgLegend4, ui.imgLegend5};
    QLabel* const texts[] = {ui.lbLegend1, ui.lbLegend2, ui.lbLegend3, ui.lbLegend4, ui.lbLegend5};
    const auto& legend = QvNodeImages::legend();
    // There are five picture and caption label pairs, so the legend must have at most five
    // entries; with fewer, the remaining labels keep what the form gave them.
    for (std::size_t i = 0; i < legend.size(); ++i) {
        pictures[i]->setPixmap(images.at(legend[i].page).pixmap(kImageSize, kImageSize));
        texts[i]->setText(legend[i].text);
    }
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::accept);
}
