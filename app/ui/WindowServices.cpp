#include "app/ui/WindowServices.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <cmath>

namespace {

// The layout the windows were designed on.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
// Printing: items are moved down by this much, and one whose rectangle reaches the page limit
// starts a new page (both in the list's pixels).
constexpr int kPrintTopMargin = 20;
constexpr int kPrintPageLimit = 784;

QString typedText(int key, bool shift) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(u'a' + (key - Qt::Key_A));
        return shift ? QString(c.toUpper()) : QString(c);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !shift)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    return QString();
}

}  // namespace

QvFormScale QvWindows::computeFormScale(bool scaleForm, QSize screen, QSize window, int fontSize) {
    QvFormScale out;
    out.fontSize = fontSize;
    out.size = window;
    if (!scaleForm || screen.width() == kDesignWidth)
        return out;
    out.scale = true;
    out.fontSize = int(std::lround(double(screen.width()) * fontSize / kDesignWidth)) + 1;
    out.size = QSize(window.width() * screen.height() / kDesignHeight, window.height() * screen.height() / kDesignHeight);
    out.percent = screen.width() * 100 / kDesignWidth;
    return out;
}

void ApplyFormFont(QWidget* form, const TQVNSettings* settings) {
    if (!form || !settings)
        return;
    QFont font = form->font();
    if (!settings->FontName.isEmpty())
        font.setFamily(settings->FontName);
    if (settings->FontSize > 0)
        font.setPointSize(settings->FontSize);
    form->setFont(font);
    form->update();
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QvFormScale scale = QvWindows::computeFormScale(settings->ScaleForm, screen->geometry().size(), form->size(), font.pointSize());
    if (!scale.scale)
        return;
    font.setPointSize(scale.fontSize);
    form->setFont(font);
    form->resize(scale.size);
    // Layouts place and size the controls; what is left is that every control speaks the
    // window's font, not one it was given.
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->testAttribute(Qt::WA_SetFont)) {
            child->setFont(QFont());
            child->setAttribute(Qt::WA_SetFont, false);
        }
    }
}

bool PrintListBox(QListWidget* list, QPrinter& printer) {
    if (!list)
        return false;
    QvPrompter::current().setBusy(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    QWidget* form = list->window();
    const int formDpiX = std::max(1, form->logicalDpiX()), formDpiY = std::max(1, form->logicalDpiY());
    const int h = std::max(1, printer.resolution() / formDpiX);
    const int v = std::max(1, printer.resolution() / formDpiY);
    QPainter painter;
    if (!painter.begin(&printer)) {
        QvPrompter::current().setBusy(false);
        return false;
    }
    painter.setFont(form->font());
    list->doItemsLayout();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QRect r = list->visualItemRect(item);
        const int bottom = r.y() + r.height();
        if (bottom >= kPrintPageLimit)
            printer.newPage();
        const QRect target(QPoint(r.x() * h, (r.y() + kPrintTopMargin) * v),
                           QPoint((r.x() + r.width() - 3) * h, (bottom + kPrintTopMargin) * v));
        painter.drawText(target, Qt::TextWordWrap, item->text());
    }
    painter.end();
    QvPrompter::current().setBusy(false);
    return true;
}

void PostKeyStroke(QWidget* window, int key, int flags, bool extended, const QString& text) {
    if (!window)
        return;
    Qt::KeyboardModifiers modifiers;
    if (flags & QvKeyShift)
        modifiers |= Qt::ShiftModifier;
    if (flags & QvKeyAlt)
        modifiers |= Qt::AltModifier;
    if (flags & QvKeyCtrl)
        modifiers |= Qt::ControlModifier;
    if (extended)
        modifiers |= Qt::KeypadModifier;
    const QString typed = text.isEmpty() && !(flags & (QvKeyAlt | QvKeyCtrl)) ? typedText(key, flags & QvKeyShift) : text;
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, modifiers, typed));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, modifiers, typed));
    QCoreApplication::sendPostedEvents(window, 0);
}

int QvWindows::radioIndex(const QGroupBox* group) {
    for (int i = 0;; ++i) {
        const auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(i));
        if (!button)
            return 0;
        if (button->isChecked())
            return i;
    }
}

void QvWindows::setRadioIndex(QGroupBox* group, int index) {
    if (auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(index)))
        button->setChecked(true);
}
