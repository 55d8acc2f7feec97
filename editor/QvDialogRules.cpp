/*
 * Small rules for the editor's dialogs that need no window. They split the regex library setting
 * into id and expression pairs, map a viewer display mode to its pages, skip navigation to the
 * address already shown, and form the about box's version text.
 */
#include "editor/QvDialogRules.h"

#include "platform/QvText.h"

std::vector<std::pair<QString, QString>> QvDialogRules::regexLibRows(const QString& regexLib) {
    std::vector<std::pair<QString, QString>> rows;
    for (const QString& item : QvText::fromCommaText(regexLib)) {
        const qsizetype eq = item.indexOf(u'=');
        // The item is split at its first "=", so "id=a=b" gives ("id", "a=b"). An item with no "="
        // becomes an id with an empty expression.
        rows.emplace_back(eq < 0 ? item : item.left(eq), eq < 0 ? QString() : item.mid(eq + 1));
    }
    return rows;
}

std::optional<QvDialogRules::DocPages> QvDialogRules::docPagesForMode(int mode) {
    switch (mode) {
    case 0: return DocPages{true, false, 0};
    case 1: return DocPages{false, true, 1};
    case 2: return DocPages{true, true, 0};
    default: return std::nullopt;
    }
}

bool QvDialogRules::DocNavigation::shouldNavigate(const QString& address) {
    if (address == shown_)
        return false;
    shown_ = address;
    return true;
}

QString QvDialogRules::versionText(const QString& version) {
    return version.isEmpty() ? QStringLiteral("???") : QStringLiteral("Version ") + version;
}

QString QvDialogRules::programVersion() {
#ifdef QV_PROJECT_VERSION
    return QStringLiteral(QV_PROJECT_VERSION);
#else
    return QString();
#endif
}
