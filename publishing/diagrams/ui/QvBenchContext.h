#pragma once
// The diagram bench as a canvas window sees it: what the canvas reads of the bench's tools and
// vocabulary windows, what it writes back, and the bench's dialogs whose result it takes.

#include "publishing/diagrams/QvDiagramCanvas.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

class TfDraw;

// The current row of the bench's open vocabulary window.
struct QvVocabularyEntry {
    int kind = 0;  // vocabulary kind number: its binding letter is QvDiagramCanvas::kindLetters()[kind]
    QString key;
    QString value;
};

class QvBenchContext {
public:
    virtual ~QvBenchContext() = default;

    // Read.
    virtual int toolCode() const = 0;
    virtual bool pinDown() const = 0;
    virtual bool paintDown() const = 0;
    virtual quint32 shapeColor() const = 0;
    // The open vocabulary window's current row; none without a window or a row.
    virtual std::optional<QvVocabularyEntry> vocabularyEntry() const = 0;
    virtual bool closingAll() const = 0;
    virtual QRect geometry() const = 0;

    // Written.
    virtual void clearTool() = 0;  // tool code 0 and no item in the tool box
    virtual void releasePin() = 0;
    virtual void releasePaint() = 0;
    virtual void takeVocabularyWindow() = 0;
    virtual void setCurrentCanvas(TfDraw* canvas) = 0;
    virtual void enableNewDrawForm(bool enabled) = 0;
    // Moves the bench's top left there and brings it to the front.
    virtual void placeAt(QPoint topLeft) = 0;

    // The text editor, started from text and font; none when cancelled.
    virtual std::optional<QvTextEditResult> editText(const QString& text, const QvFontRecord& font) = 0;
    // The picture library; the picture chosen on OK, none when cancelled or nothing was chosen.
    virtual std::optional<QImage> choosePicture() = 0;
};
