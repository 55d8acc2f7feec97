/*
 * Turns the program's arguments into switch lines and answers questions about them. Normalise
 * builds the lines once, in the constructor. Value and HasSwitch read them, and Remove and
 * TakeProfileToOpen take lines away, so a profile request is handled only once. A path from a
 * switch is joined onto a folder unless it begins with "/".
 */
#include "app/QvCommandLine.h"

#include <QFileInfo>

namespace {

// All lower case. IsSwitchName lower-cases its argument before the lookup, so "/P" and "/XSL"
// match too.
const QStringList kSwitches{QStringLiteral("/sf"), QStringLiteral("/p"), QStringLiteral("/d"),
                            QStringLiteral("/vs"), QStringLiteral("/xp"), QStringLiteral("/xsl")};

// Only the first "=" counts, so a value may itself hold "=". For example, "/xp=a=b" gives "/xp",
// and "/d" comes back whole.
QString nameOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

// Plain concatenation, so the folder must already end with "/": "home/" and "adt.qvn" give
// "home/adt.qvn".
QString underFolder(const QString& folder, const QString& path) {
    return path.startsWith(u'/') ? path : folder + path;
}

}  // namespace

bool QvCommandLine::IsSwitchName(const QString& name) { return kSwitches.contains(name.toLower()); }

QStringList QvCommandLine::Normalise(const QStringList& arguments) {
    QStringList lines;
    for (const QString& argument : arguments) {
        const QString name = nameOf(argument);
        // Only the name is lower-cased and the value keeps its case: "/P=Lab" becomes "/p=Lab".
        if (IsSwitchName(name))
            lines.append(name.toLower() + argument.mid(name.size()));
        else
            lines.append(QStringLiteral("/sf=") + argument);
    }
    return lines;
}

QString QvCommandLine::Value(const QString& name) const {
    // The "=" in the prefix stops a plain line such as "/d" from matching. It also stops a name
    // from matching a longer switch: "/x" does not match "/xp=out.xml".
    const QString prefix = name + u'=';
    for (const QString& line : lines_)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void QvCommandLine::Remove(const QString& name) {
    // Compares whole names, so both "/p" and "/p=…" lines go, but a line named "/px" stays.
    lines_.removeIf([&](const QString& line) { return nameOf(line) == name; });
}

std::optional<QvProfileOpenRequest> QvCommandLine::ProfileToOpen(const QString& homeDir, const QString& startDir) const {
    const QString profile = Value(QStringLiteral("/p"));
    if (!profile.isEmpty()) {
        QString path = underFolder(homeDir, profile);
        // Only the file name is tested, so a dot in a folder does not count: "v2.5/adt" becomes
        // "v2.5/adt.qvn", while "adt.xml" is left as it is.
        if (!QFileInfo(path).fileName().contains(u'.'))
            path += QStringLiteral(".qvn");
        return QvProfileOpenRequest{path, QvProfileOpenRequest::Source::ProfileSwitch, BatchMode()};
    }
    const QString file = Value(QStringLiteral("/sf"));
    if (!file.isEmpty())
        return QvProfileOpenRequest{underFolder(startDir, file), QvProfileOpenRequest::Source::FileSwitch, false};
    return std::nullopt;
}

std::optional<QvProfileOpenRequest> QvCommandLine::TakeProfileToOpen(const QString& homeDir, const QString& startDir) {
    auto request = ProfileToOpen(homeDir, startDir);
    // Once the "/p" lines are gone, a later call falls through to "/sf" and can return the file
    // named there.
    if (request)
        Remove(request->source == QvProfileOpenRequest::Source::ProfileSwitch ? QStringLiteral("/p") : QStringLiteral("/sf"));
    return request;
}

QString QvCommandLine::StylesheetPath(const QString& homeDir) const {
    const QString sheet = Value(QStringLiteral("/xsl"));
    return sheet.isEmpty() ? QString() : underFolder(homeDir, sheet);
}
