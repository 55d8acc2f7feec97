#pragma once
// The picture library of the settings file: storage "Images" with the name list "--ImgIndx--" and
// one stream per picture, named by the picture, holding it as a 64 x 64 JPEG.

#include <QByteArray>
#include <QList>
#include <QString>

struct QvLibraryPicture {
    QString name;
    QByteArray jpeg;
    bool operator==(const QvLibraryPicture&) const = default;
};

namespace QvPictureLibrary {

constexpr int kSide = 64;

// The name of a picture added from a file: the file name up to its first "."; a name no stream can
// carry is cut to 31 characters with / \ : ! made "_".
QString pictureName(const QString& fileName);
// Replaces the library; a settings file that cannot be opened is left as it is, silently.
void write(const QString& settingsPath, const QList<QvLibraryPicture>& pictures);
// The pictures named in the list whose streams exist, in list order; none when the file, the
// library or its list is missing.
QList<QvLibraryPicture> read(const QString& settingsPath);

}  // namespace QvPictureLibrary
