/*
 * Covers three window services. PrintListBox reads each item's laid-out rectangle from the list,
 * scales it from the window's logical DPI to the printer's resolution and draws the item's text
 * there, with the prompter shown busy for the whole run. PostKeyStroke turns QvKeyFlags bits into
 * Qt modifiers, fills in the typed text when none is given, then posts and delivers a press and a
 * release. QvTray::pictures draws six circle icons and then swaps in the tray files that exist.
 */
#include "app/ui/WindowServices.h"

#include "platform/QvPrompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// Printing: items are moved down by this much, and one whose rectangle reaches the page limit
// starts a new page (both in the list's pixels).
constexpr int kPrintTopMargin = 20;
constexpr int kPrintPageLimit = 784;

// Letters come out lower case, or upper case with Shift; for example, Key_C with Shift gives "C".
// Digits and Space give their character, and every other key gives an empty string.
QString typedText(int key, bool shift) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(u'a' + (key - Qt::Key_A));
        return shift ? QString(c.toUpper()) : QString(c);
    }
    // A digit typed with Shift falls through and gives an empty string.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !shift)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    return QString();
}

}  // namespace

bool PrintListBox(QListWidget* list, QPrinter& printer) {
    if (!list)
        return false;
    QvPrompter::current().setBusy(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    QWidget* form = list->window();
    // The floor of 1 keeps a window that reports a DPI of 0 from dividing by zero below.
    const int formDpiX = std::max(1, form->logicalDpiX()), formDpiY = std::max(1, form->logicalDpiY());
    // Integer division: a 600 dpi printer over a 96 dpi window gives 6 (6.25 truncated), and a
    // printer coarser than the window gives 1, not 0.
    const int h = std::max(1, printer.resolution() / formDpiX);
    const int v = std::max(1, printer.resolution() / formDpiY);
    QPainter painter;
    if (!painter.begin(&printer)) {
        QvPrompter::current().setBusy(false);
        return false;
    }
    painter.setFont(form->font());
    // The layout runs first so that visualItemRect returns the items' current geometry.
    list->doItemsLayout();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QRect r = list->visualItemRect(item);
        const int bottom = r.y() + r.height();
        // The item's bottom is taken in the list's own coordinates. For example, y 770 with height
        // 20 gives 790, which is 784 or more, so a new page starts.
        if (bottom >= kPrintPageLimit)
            printer.newPage();
        // For r = (0, 10, 100 wide, 16 high) with h = v = 6, the target runs from (0, 180) to
        // (582, 276); the right edge is pulled in 3 pixels before scaling.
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
    // The text is worked out only when the caller passed none and neither Alt nor Ctrl is set, so
    // Ctrl+C gets an empty text.
    const QString typed = text.isEmpty() && !(flags & (QvKeyAlt | QvKeyCtrl)) ? typedText(key, flags & QvKeyShift) : text;
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, modifiers, typed));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, modifiers, typed));
    // Flushing the posted events makes both events reach the window before the function returns.
    QCoreApplication::sendPostedEvents(window, 0);
}

QList<QIcon> QvTray::pictures(const QString& programFolder) {
    // Six colours give pictures 0 to 5, one drawn circle each.
    const QColor colours[] = {Qt::gray, Qt::darkGray, Qt::lightGray, Qt::darkBlue, QColor(0x2e, 0x8b, 0x57), QColor(0xd2, 0x69, 0x1e)};
    QList<QIcon> icons;
    for (const QColor& c : colours) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 28, 28);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Q"));
        icons.append(QIcon(pm));
    }
    // Only pictures 2 to 5 can come from files; when a file is absent, the drawn circle at that
    // index stays.
    for (int i = 2; i <= 5; ++i) {
        const QString file = programFolder + QStringLiteral("Tray/TrayIcon%1.png").arg(i);
        if (QFileInfo::exists(file))
            icons[i] = QIcon(file);
    }
    return icons;
}
