#!/usr/bin/env python3
"""Checks the includes of the product sources against the layers.

    python3 check_layers.py [--qt-include DIR] [ROOT]

Rules, for every #include "..." and #include <...> of a product source:
  - includes run downward only: platform < model < engine < profileview < libraries < the subsystem
    folders (data, editor, messaging, publishing, viewer) < app; nothing outside app/ includes app/;
  - editor/, messaging/, publishing/ and viewer/ never include one another;
  - inside messaging/ and publishing/ the leaves keep one direction (LEAF_RANKS); leaves of one rank
    never include one another;
  - a core file (one outside platform/widgets/ and every ui/ folder) includes no header of
    platform/widgets/ or of a ui/ folder, and no header of QtWidgets, QtGui or QtPrintSupport;
  - product code includes nothing of tests/ or bench/.
And one rule for every other line: outside app/, no product source calls a program-wide getter
(`Qv...::program()`: the settings, the active libraries, the master tables, the switches); code below
app/ is handed what it needs as values or references. The lines that define the getters are exempt.
A quoted include is looked up beside the including file first, then from the repository root.

The build enforces the same rules (cmake/QvTargets.cmake: a target sees only the headers of the
libraries it links, core libraries link QtCore only); this check names the offending line without
a compile, and also catches what a build lets through: a relative include of an unlisted header
beside the file, or a Qt Widgets header reached through Qt's common include folder.

Prints one line per fault, "file:line: the include (or the getter) — the rule it breaks", and exits 1
on any.
Standard library only.
"""

import argparse
import os
import posixpath
import re
import sys

# Rank of each top folder; an include may not reach a folder of higher rank.
RANKS = {
    "platform": 0,
    "model": 1,
    "engine": 2,
    "profileview": 3,
    "libraries": 4,
    "data": 5,
    "editor": 5,
    "messaging": 5,
    "publishing": 5,
    "viewer": 5,
    "app": 6,
}
ORDER = "platform < model < engine < profileview < libraries < the subsystem folders < app"
# Subsystem folders that share nothing directly: what two of them need lies in a lower layer.
SUBSYSTEMS = ("editor", "messaging", "publishing", "viewer")
# Rank of each leaf inside a subsystem folder; a leaf includes only leaves of lower rank.
LEAF_RANKS = {
    "messaging": {"compare": 0, "datalinks": 0, "capture": 1, "sending": 2, "service": 2},
    "publishing": {"export": 0, "diagrams": 0, "reviews": 0, "reports": 1},
}
LEAF_ORDER = {
    "messaging": "compare, datalinks < capture < sending, service",
    "publishing": "export, diagrams, reviews < reports",
}
NOT_PRODUCT = ("tests", "bench")
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".h.in", ".cpp.in")

GUI_MODULES = ("QtWidgets", "QtGui", "QtPrintSupport", "QtOpenGL", "QtOpenGLWidgets")
QT_INCLUDE_CANDIDATES = (
    "/usr/include/x86_64-linux-gnu/qt6",
    "/usr/include/aarch64-linux-gnu/qt6",
    "/usr/include/qt6",
)
# Used when no Qt include folder is found: the GUI headers this code base is likely to reach for.
BUILTIN_GUI_HEADERS = frozenset("""
QAbstractButton QAbstractItemView QAbstractScrollArea QAbstractTextDocumentLayout QAction
QActionGroup QApplication QBrush QButtonGroup QCheckBox QClipboard QCloseEvent QColor QComboBox
QCursor QDesktopServices QDialog QDialogButtonBox QDockWidget QDoubleSpinBox QDrag QDropEvent
QFileDialog QFont QFontDatabase QFontMetrics QFormLayout QFrame QGridLayout QGroupBox
QGuiApplication QHBoxLayout QHeaderView QIcon QImage QInputDialog QKeyEvent QKeySequence QLabel
QLayout QLineEdit QListView QListWidget QMainWindow QMenu QMenuBar QMessageBox QMouseEvent
QPageLayout QPaintEvent QPainter QPalette QPen QPixmap QPlainTextEdit QPrintDialog QPrinter
QProgressBar QProgressDialog QPushButton QRadioButton QResizeEvent QScreen QScrollArea QScrollBar
QSessionManager QShortcut QShowEvent QSpinBox QSplitter QStackedWidget QStandardItemModel
QStatusBar QStyle QSystemTrayIcon QTabWidget QTableView QTableWidget QTextBlock QTextBrowser
QTextCursor QTextDocument QTextEdit QToolBar QToolButton QTreeView QTreeWidget QUndoStack
QVBoxLayout QValidator QWidget QtGui QtPrintSupport QtWidgets
""".split())

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A call of a program-wide getter, and the definition of one ("Type& QvX::program() {").
PROGRAM_RE = re.compile(r"\b(Qv\w*)\s*::\s*program\s*\(\s*\)")
PROGRAM_DEFINITION_RE = re.compile(r"^\s*[\w:<>]+\s*[&*]?\s*Qv\w*::program\s*\(\s*\)\s*(const\s*)?\{")
PROGRAM_RULE = "code outside app/ reads no program-wide getter: take the object as a value or reference"


def gui_headers(qt_include):
    """Names of the GUI modules' headers, as they may be written in an include."""
    roots = [qt_include] if qt_include else [p for p in QT_INCLUDE_CANDIDATES if os.path.isdir(p)]
    names = set()
    for root in roots[:1]:
        for module in GUI_MODULES:
            folder = os.path.join(root, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    return frozenset(names) if names else BUILTIN_GUI_HEADERS


def is_ui_path(path):
    """True for a file of a ui library: under platform/widgets/ or any ui/ folder."""
    parts = path.split("/")[:-1]
    return "ui" in parts or parts[:2] == ["platform", "widgets"]


def product_files(root):
    for top in sorted(RANKS):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield posixpath.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, kind, target):
    """The repository path an include names, or None for one from outside (Qt, system, generated)."""
    candidates = []
    if kind == '"':
        candidates.append(posixpath.normpath(posixpath.join(posixpath.dirname(including), target)))
    candidates.append(posixpath.normpath(target))
    for path in candidates:
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    # A path into one of our folders counts even when the file is missing: the compile fails anyway,
    # but the line still names its layer.
    top = posixpath.normpath(target).split("/")[0]
    if "/" in target and (top in RANKS or top in NOT_PRODUCT):
        return posixpath.normpath(target)
    return None


def gui_include(target, gui_names):
    first = target.split("/")[0]
    if first in GUI_MODULES:
        return True
    return "/" not in target and target in gui_names


def check_include(path, kind, target, root, gui_names):
    """The rule the include breaks, or None."""
    core = not is_ui_path(path)
    if kind == "<" and core and gui_include(target, gui_names):
        return "core code includes no QtWidgets, QtGui or QtPrintSupport header"
    included = resolve(root, path, kind, target)
    if included is None:
        if kind == '"' and core and gui_include(target, gui_names):
            return "core code includes no QtWidgets, QtGui or QtPrintSupport header"
        return None
    top = included.split("/")[0]
    if top in NOT_PRODUCT:
        return "product code includes nothing of %s/" % top
    if core and is_ui_path(included):
        return "a core library never includes a ui library (platform/widgets/ or a ui/ folder)"
    own_top = path.split("/")[0]
    theirs = RANKS.get(top)
    if theirs is not None and theirs > RANKS[own_top]:
        return "includes run downward only: %s may not include %s (%s)" % (own_top, top, ORDER)
    if own_top != top and own_top in SUBSYSTEMS and top in SUBSYSTEMS:
        return "editor, messaging, publishing and viewer never include one another: %s may not include %s" % (
            own_top, top)
    return check_leaves(path, included)


def check_leaves(path, included):
    """The leaf rule an include inside one subsystem folder breaks, or None."""
    top, own_leaf = (path.split("/") + [""])[:2]
    their_leaf = (included.split("/") + [""])[1]
    ranks = LEAF_RANKS.get(top, {})
    if included.split("/")[0] != top or own_leaf == their_leaf:
        return None
    if own_leaf not in ranks or their_leaf not in ranks or ranks[their_leaf] < ranks[own_leaf]:
        return None
    return "inside %s the leaves keep one direction: %s may not include %s (%s)" % (
        top, own_leaf, their_leaf, LEAF_ORDER[top])


def program_getter(path, line):
    """The program-wide getter the line calls outside app/, or None. Comments are not code."""
    if path.split("/")[0] == "app":
        return None
    code = line.split("//", 1)[0]
    match = PROGRAM_RE.search(code)
    if not match or PROGRAM_DEFINITION_RE.match(code):
        return None
    return match.group(1)


def check_tree(root, gui_names):
    """Lines "file:line: include -- rule" for every fault under root."""
    faults = []
    for path in product_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                getter = program_getter(path, line)
                if getter:
                    faults.append("%s:%d: %s::program() — %s" % (path, number, getter, PROGRAM_RULE))
                match = INCLUDE_RE.match(line)
                if not match:
                    continue
                kind, target = match.group(1), match.group(2).strip()
                rule = check_include(path, kind, target, root, gui_names)
                if rule:
                    close = '"' if kind == '"' else ">"
                    faults.append("%s:%d: #include %s%s%s — %s" % (path, number, kind, target, close, rule))
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser(description="Checks the includes of the product sources against the layers.")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--qt-include", help="Qt's include folder (the one holding QtWidgets/)")
    args = parser.parse_args(argv)
    # The fault lines carry a dash and paths as they are, whatever the locale of the caller.
    sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
    root = os.path.abspath(args.root)
    faults = check_tree(root, gui_headers(args.qt_include))
    for fault in faults:
        print(fault)
    if faults:
        print("%d line(s) break the layers" % len(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
