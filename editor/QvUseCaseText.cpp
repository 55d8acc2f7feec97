/*
 * Converts between a header's use-case text and grid rows, unwrapping each cell's inner comma text
 * into lines and wrapping it again.
 */
#include "editor/QvUseCaseText.h"

#include "model/text/TextRoutines.h"
#include "platform/QvText.h"

#include <QStringList>

std::vector<QvUseCaseRow> QvUseCaseText::rows(const QString& text) {
    std::vector<QvUseCaseRow> result;
    for (const QString& entry : QvText::fromCommaText(text)) {
        const QString cell = QvText::trim(GetValuePart(entry));
        result.push_back({GetNamePart(entry), QvText::trim(QvText::fromCommaText(cell).join(u'\n'))});
    }
    return result;
}

QString QvUseCaseText::text(const std::vector<QvUseCaseRow>& rows, bool actors) {
    QStringList entries;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QvUseCaseRow& row = rows[i];
        // Rows after the first empty one are dropped, even if they hold text.
        if (row.text.isEmpty())
            break;
        // A non-actor row without a key takes its 1-based place, so the third row gets 3.
        const QString key = actors || !row.key.isEmpty() ? row.key : QString::number(i + 1);
        entries << key + u'=' + QvText::trim(QvText::commaText(row.text.split(u'\n')));
    }
    return QvText::commaText(entries);
}
