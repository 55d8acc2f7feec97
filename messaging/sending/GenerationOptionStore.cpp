/*
 * Keeps the generation options in two ini sections. In the bits section, each option text's
 * position in OptionTexts is its bit, and its line reads Y or N. The values section is a string
 * list whose name=value items are merged over the defaults by name. A QvError while reading gives
 * fallbacks instead of propagating.
 */
#include "messaging/sending/GenerationOptionStore.h"

#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvText.h"

const QString QvGenerationOptionStore::kBitsSection = QStringLiteral("fMsgGenOpt\\MGBO_Items");
const QString QvGenerationOptionStore::kValuesSection = QStringLiteral("fMsgGenOpt\\vLOpts_Strings");

quint16 LoadGenerationOptionBits(QvIniFile& ini, quint16 onError) {
    try {
        // A missing section means every option is on, whereas a present section with no Y lines
        // gives 0.
        if (!ini.sectionExists(QvGenerationOptionStore::kBitsSection))
            return QvGenerationOptions::kAllBits;
        const QStringList texts = QvGenerationOptions::OptionTexts();
        quint16 bits = 0;
        for (const QString& line : ini.readSection(QvGenerationOptionStore::kBitsSection)) {
            const qsizetype eq = line.indexOf(u'=');
            // Example: the line "X=Y", where X is third in OptionTexts, gives bit 2, and bits
            // gains 4; a line without '=' never sets a bit.
            const int bit = texts.indexOf(eq < 0 ? line : line.left(eq));
            if (bit >= 0 && eq >= 0 && line.mid(eq + 1) == u"Y")
                bits |= quint16(1u << bit);
        }
        return bits;
    } catch (const QvError&) {
        return onError;
    }
}

QStringList LoadGenerationOptionValues(QvIniFile& ini) {
    QStringList values = QvGenerationOptions::DefaultValues();
    try {
        if (!ini.sectionExists(QvGenerationOptionStore::kValuesSection))
            return values;
        const QStringList lines = ini.readSection(QvGenerationOptionStore::kValuesSection);
        // The first line is the list's count.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The text after the first '=' is the list item, which is itself name=value.
            const QString item = lines.at(i).mid(lines.at(i).indexOf(u'=') + 1);
            const qsizetype eq = item.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString name = item.left(eq);
            const int at = QvText::indexOfName(values, name);
            if (at >= 0)
                values[at] = values.at(at).left(values.at(at).indexOf(u'=') + 1) + item.mid(eq + 1);
            else
                values.append(item);
        }
    } catch (const QvError&) {
        return QvGenerationOptions::DefaultValues();
    }
    return values;
}

void QvGenerationOptionStore::saveOptions(QvIniFile& ini, quint16 bits, const QStringList& values) {
    const QStringList texts = QvGenerationOptions::OptionTexts();
    ini.beginUpdate();
    for (int i = 0; i < texts.size(); ++i)
        ini.writeString(kBitsSection, texts.at(i), (bits & (1u << i)) ? QStringLiteral("Y") : QStringLiteral("N"));
    ini.writeStringList(kValuesSection, values);
    ini.endUpdate();
}
