#pragma once
// Rules of the editor's small dialogs that need no window: the regex library's rows, the document
// viewer's pages and navigation, the about box's version.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace QvDialogRules {

// The "RegexLib" setting's rows: comma text of id "=" expression (the expression may hold "=").
std::vector<std::pair<QString, QString>> regexLibRows(const QString& regexLib);

// The document viewer's pages for a display mode: 0 text only, 1 browser only, 2 both with the
// text page current; nothing for any other mode (the pages stay as they are).
struct DocPages {
    bool text = false;
    bool web = false;
    int current = 0;  // 0 text page, 1 browser page
};
std::optional<DocPages> docPagesForMode(int mode);

// The viewer navigates to an address only when it differs from the one it showed last.
class DocNavigation {
public:
    // True when address must be navigated to; it is then remembered.
    bool shouldNavigate(const QString& address);

private:
    QString shown_;
};

// "Version " and the program's version; "???" without one.
QString versionText(const QString& version);
// The version the build gives the program (empty without one).
QString programVersion();

}  // namespace QvDialogRules
