/*
 * Stores and loads the settings file's picture library through the storage layer. write deletes
 * the "Images" storage, creates it again with one stream per picture plus the name list, and
 * commits. read opens it quietly and returns the listed pictures whose streams open. Both give up
 * without a message when the file cannot be opened.
 */
#include "publishing/diagrams/QvPictureLibrary.h"

#include "model/store/StorageLayer.h"

#include <QFileInfo>

namespace {

const QString kImages = QStringLiteral("Images");
const QString kIndex = QStringLiteral("--ImgIndx--");

}  // namespace

QString QvPictureLibrary::pictureName(const QString& fileName) {
    // The base name before the first dot: "C:/pics/logo.small.jpg" gives "logo".
    QString name = QFileInfo(fileName).fileName().section(u'.', 0, 0);
    if (QvCompoundFiles::isValidElementName(name))
        return name;
    // A name the storage can take is returned unchanged. Only an invalid one is cut to
    // kQvMaxElementName and has its separator characters replaced.
    name.truncate(kQvMaxElementName);
    for (QChar& ch : name)
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch == u'!')
            ch = u'_';
    return name;
}

void QvPictureLibrary::write(const QString& settingsPath, const QList<QvLibraryPicture>& pictures) {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(settingsPath, root))
        return;
    try {
        // The old library goes first, so pictures left out of the list do not survive. The index
        // names every picture, including one whose stream could not be created; read skips such
        // names.
        DeleteStorageElement(root, kImages);
        const QvStorageRef images = CreateSubStorage(root, kImages);
        if (!images)
            return;
        QStringList names;
        for (const QvLibraryPicture& picture : pictures) {
            names.append(picture.name);
            if (TOleStreamPtr stream = CreateStream(images, picture.name))
                stream->write(picture.jpeg);
        }
        SaveListToStream(images, kIndex, names);
        // Nothing reaches the file until this commit, so a storage error thrown before it rolls
        // back everything, the deletion included.
        root->commit();
    } catch (const QvError&) {
        root->discardChanges();  // the storage layer has shown why
    }
}

QList<QvLibraryPicture> QvPictureLibrary::read(const QString& settingsPath) {
    QvStorageRef root, images;
    if (!OpenStorageFileQuiet(settingsPath, root) || !TryOpenSubStorage(root, kImages, images))
        return {};
    QStringList names;
    LoadListFromStream(images, kIndex, names);
    QList<QvLibraryPicture> pictures;
    for (const QString& name : std::as_const(names)) {
        TOleStreamPtr stream;
        // Empty names and names without a stream are skipped, so a list out of step with the
        // streams still loads.
        if (!name.isEmpty() && OpenStreamQuiet(images, name, stream))
            pictures.append({name, stream->readAll()});
    }
    return pictures;
}
