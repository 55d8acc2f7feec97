#pragma once
// The picture library: pictures as 64 x 64 icons, kept in the settings file. Closing the window
// writes the library back; OK hands the selected picture to the canvas.

#include "ui_fBMPLib.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class TfBMPLib : public QDialog {
    Q_OBJECT
public:
    // Filled from the library of settingsPath.
    TfBMPLib(const QString& settingsPath, QWidget* parent = nullptr);

    // "Add Image": the file asked for, drawn stretched into a 64 x 64 picture named by the file.
    void AddImageClick();
    void DeleteImageClick();
    // The picture selected when OK closed the window; none otherwise.
    std::optional<QImage> chosen() const { return chosen_; }
    // The file dialog; replaced in tests.
    std::function<QString(const QString& filter)> askFile;

    Ui::fBMPLib ui;

protected:
    void done(int result) override;

private:
    void add(const QString& name, const QImage& picture);
    void writeLibrary() const;

    QString settingsPath_;
    std::optional<QImage> chosen_;
};
