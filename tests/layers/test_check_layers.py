#!/usr/bin/env python3
"""The layer check over small trees: each planted fault is found and named, a clean tree passes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# Headers every tree has, so that includes of them resolve to real files.
BASE_FILES = {
    "platform/QvText.h": "",
    "platform/widgets/QvWidgetPrompter.h": '#include "platform/QvText.h"\n#include <QWidget>\n',
    "model/element/TMsgElement.h": '#include "platform/QvText.h"\n#include <QString>\n',
    "engine/profile/ProfileStore.h": '#include "model/element/TMsgElement.h"\n',
    "profileview/ui/QvProfileTreeView.h": '#include "engine/profile/ProfileStore.h"\n#include <QWidget>\n',
    "libraries/QvMasterTables.h": '#include "engine/profile/ProfileStore.h"\n',
    "libraries/ui/fTables.h": '#include "libraries/QvMasterTables.h"\n#include <QDialog>\n',
    "data/builder/Hl7TextData.h": '#include "libraries/QvMasterTables.h"\n',
    "editor/QvTreeCommands.h": '#include "libraries/QvMasterTables.h"\n',
    "messaging/compare/QvComparisonProfile.h": '#include "engine/profile/ProfileStore.h"\n',
    "messaging/datalinks/QvDataLinks.h": '#include "engine/profile/ProfileStore.h"\n',
    "messaging/capture/QvCapture.h": '#include "engine/profile/ProfileStore.h"\n',
    "messaging/sending/QvHl7Client.h": '#include "engine/profile/ProfileStore.h"\n',
    "messaging/service/QvValidationService.h": '#include "engine/profile/ProfileStore.h"\n',
    "publishing/export/XmlValidation.h": '#include "engine/profile/ProfileStore.h"\n',
    "publishing/reports/QvReportRunner.h": '#include "libraries/QvMasterTables.h"\n',
    "viewer/QvViewedProfile.h": '#include "engine/profile/ProfileStore.h"\n',
    "app/ui/TfMain.h": '#include "platform/widgets/QvWidgetPrompter.h"\n#include <QMainWindow>\n',
    "app/ui/main.cpp": '#include "app/ui/TfMain.h"\n#include <QApplication>\n',
    # Outside the product: never checked.
    "tests/app/TfMainTest.cpp": '#include "app/ui/TfMain.h"\n#include <QWidget>\n',
    "bench/parse_bench.cpp": '#include "app/ui/TfMain.h"\n',
    "build/include/model/Upward.h": '#include "app/ui/TfMain.h"\n',
}


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayerCheckTest(unittest.TestCase):
    def run_check(self, extra_files, qt_headers=("QWidget", "QMainWindow", "QApplication", "QDialog")):
        """Runs the check over the base tree plus extra_files; returns (exit code, output)."""
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "src")
            write_tree(root, dict(BASE_FILES, **extra_files))
            qt = os.path.join(tmp, "qt")
            write_tree(qt, {"QtCore/QString": "", **{"QtWidgets/" + h: "" for h in qt_headers}})
            run = subprocess.run([sys.executable, CHECK, "--qt-include", qt, root],
                                 capture_output=True, text=True, encoding="utf-8", timeout=60)
            return run.returncode, run.stdout

    def assert_fault(self, files, location, rule):
        code, out = self.run_check(files)
        self.assertEqual(code, 1, out)
        self.assertIn(location + ":", out)
        self.assertIn(rule, out)
        self.assertEqual(len(out.splitlines()), 1, out)

    def test_clean_tree_passes(self):
        code, out = self.run_check({
            # Downward, relative beside the file, ui into ui and Qt Widgets.
            "engine/profile/ProfileStore.cpp": '#include "ProfileStore.h"\n#include "model/element/TMsgElement.h"\n',
            "data/builder/Hl7TextData.cpp": '#include "Hl7TextData.h"\n#include "libraries/QvMasterTables.h"\n',
            "libraries/ui/fTables.cpp": '#include "fTables.h"\n#include "platform/widgets/QvWidgetPrompter.h"\n'
                                        "#include <QtWidgets/QDialog>\n",
            "app/ui/TfMain.cpp": '#include "TfMain.h"\n#include "../../libraries/ui/fTables.h"\n#include "ui_fMain.h"\n',
            # Each layer down, the profile views included; leaves of a subsystem downward.
            "libraries/ui/fTables2.cpp": '#include "profileview/ui/QvProfileTreeView.h"\n',
            "editor/QvTreeCommands.cpp": '#include "QvTreeCommands.h"\n#include "engine/profile/ProfileStore.h"\n',
            "messaging/capture/QvCapture.cpp": '#include "messaging/compare/QvComparisonProfile.h"\n'
                                               '#include "messaging/datalinks/QvDataLinks.h"\n',
            "messaging/sending/QvHl7Client.cpp": '#include "messaging/capture/QvCapture.h"\n',
            "messaging/service/QvValidationService.cpp": '#include "../capture/QvCapture.h"\n',
            "publishing/reports/QvReportRunner.cpp": '#include "publishing/export/XmlValidation.h"\n',
        })
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_upward_include_fails(self):
        self.assert_fault({"model/element/TMsgElement.cpp": '#include "TMsgElement.h"\n'
                                                            '#include "engine/profile/ProfileStore.h"\n'},
                          "model/element/TMsgElement.cpp:2", "includes run downward only: model may not include engine")

    def test_upward_relative_include_fails(self):
        self.assert_fault({"engine/profile/ProfileStore.cpp": '#include "../../libraries/QvMasterTables.h"\n'},
                          "engine/profile/ProfileStore.cpp:1", "engine may not include libraries")

    def test_platform_widgets_including_profileview_fails(self):
        self.assert_fault({"platform/widgets/QvWidgetPrompter.cpp": '#include "profileview/ui/QvProfileTreeView.h"\n'},
                          "platform/widgets/QvWidgetPrompter.cpp:1", "platform may not include profileview")

    def test_profileview_including_libraries_fails(self):
        self.assert_fault({"profileview/ui/QvProfileTreeView.cpp": '#include "libraries/ui/fTables.h"\n'},
                          "profileview/ui/QvProfileTreeView.cpp:1", "profileview may not include libraries")

    def test_libraries_including_a_subsystem_fails(self):
        self.assert_fault({"libraries/QvMasterTables.cpp": '#include "editor/QvTreeCommands.h"\n'},
                          "libraries/QvMasterTables.cpp:1", "libraries may not include editor")

    def test_nothing_outside_app_includes_app(self):
        self.assert_fault({"viewer/ui/TfView.cpp": '#include "app/ui/TfMain.h"\n'},
                          "viewer/ui/TfView.cpp:1", "viewer may not include app")

    def test_subsystems_never_include_one_another(self):
        for path, target, rule in (
            ("messaging/capture/QvCapture.cpp", "editor/QvTreeCommands.h", "messaging may not include editor"),
            ("editor/QvTreeCommands.cpp", "publishing/export/XmlValidation.h", "editor may not include publishing"),
            ("publishing/reports/QvReportRunner.cpp", "viewer/QvViewedProfile.h", "publishing may not include viewer"),
            ("viewer/QvViewedProfile.cpp", "../messaging/sending/QvHl7Client.h", "viewer may not include messaging"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: '#include "%s"\n' % target}, path + ":1",
                                  "editor, messaging, publishing and viewer never include one another: " + rule)

    def test_messaging_leaves_keep_one_direction(self):
        for path, target, rule in (
            ("messaging/compare/QvComparisonProfile.cpp", "messaging/capture/QvCapture.h", "compare may not include capture"),
            ("messaging/datalinks/QvDataLinks.cpp", "messaging/capture/QvCapture.h", "datalinks may not include capture"),
            ("messaging/capture/ui/TfCapture.cpp", "messaging/sending/QvHl7Client.h", "capture may not include sending"),
            ("messaging/capture/QvCapture.cpp", "../service/QvValidationService.h", "capture may not include service"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: '#include "%s"\n' % target}, path + ":1",
                                  "inside messaging the leaves keep one direction: " + rule)

    def test_messaging_leaves_of_one_rank_never_include_one_another(self):
        for path, target, rule in (
            ("messaging/sending/QvHl7Client.cpp", "messaging/service/QvValidationService.h", "sending may not include service"),
            ("messaging/service/QvValidationService.cpp", "messaging/sending/QvHl7Client.h", "service may not include sending"),
            ("messaging/compare/QvComparisonProfile.cpp", "messaging/datalinks/QvDataLinks.h", "compare may not include datalinks"),
            ("messaging/datalinks/QvDataLinks.cpp", "messaging/compare/QvComparisonProfile.h", "datalinks may not include compare"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: '#include "%s"\n' % target}, path + ":1",
                                  "inside messaging the leaves keep one direction: " + rule)

    def test_publishing_export_never_includes_reports(self):
        for path, target in (
            ("publishing/export/XmlValidation.cpp", "publishing/reports/QvReportRunner.h"),
            # The export part's window side is below the reports part's too.
            ("publishing/export/ui/QvExportPart.cpp", "publishing/reports/ui/QvReportsPart.h"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: '#include "%s"\n' % target}, path + ":1",
                                  "inside publishing the leaves keep one direction: export may not include reports")

    def test_publishing_diagrams_keeps_below_reports_and_apart_from_export(self):
        for path, target, rule in (
            ("publishing/diagrams/TLineObject.cpp", "publishing/reports/QvReportRunner.h", "diagrams may not include reports"),
            ("publishing/diagrams/ui/TjvShapeO.cpp", "publishing/export/ui/QvExportPart.h", "diagrams may not include export"),
            ("publishing/export/RegistryForm.cpp", "publishing/diagrams/TLineObject.h", "export may not include diagrams"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: '#include "%s"\n' % target}, path + ":1",
                                  "inside publishing the leaves keep one direction: " + rule)

    def test_core_file_including_ui_header_fails(self):
        self.assert_fault({"libraries/QvMasterTables.cpp": '#include "QvMasterTables.h"\n#include "ui/fTables.h"\n'},
                          "libraries/QvMasterTables.cpp:2", "a core library never includes a ui library")

    def test_core_file_including_platform_widgets_fails(self):
        self.assert_fault({"data/builder/Hl7TextData.cpp": '#include "platform/widgets/QvWidgetPrompter.h"\n'},
                          "data/builder/Hl7TextData.cpp:1", "a core library never includes a ui library")

    def test_engine_file_including_qwidget_fails(self):
        self.assert_fault({"engine/profile/ProfileStore.cpp": '#include "ProfileStore.h"\n\n#include <QWidget>\n'},
                          "engine/profile/ProfileStore.cpp:3", "core code includes no QtWidgets, QtGui or QtPrintSupport header")

    def test_module_path_of_gui_header_fails(self):
        self.assert_fault({"platform/QvText.cpp": "#include <QtGui/QColor>\n"},
                          "platform/QvText.cpp:1", "core code includes no QtWidgets, QtGui or QtPrintSupport header")

    def test_builtin_header_names_without_qt_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, dict(BASE_FILES, **{"model/element/TMsgElement.cpp": "#include <QWidget>\n"}))
            run = subprocess.run([sys.executable, CHECK, "--qt-include", os.path.join(tmp, "none"), tmp],
                                 capture_output=True, text=True, encoding="utf-8", timeout=60)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn("model/element/TMsgElement.cpp:1: #include <QWidget>", run.stdout)

    def test_product_including_tests_fails(self):
        self.assert_fault({"engine/profile/ProfileStore.cpp": '#include "tests/app/TfMainTest.cpp"\n'},
                          "engine/profile/ProfileStore.cpp:1", "product code includes nothing of tests/")

    def test_program_wide_getter_outside_app_fails(self):
        for path, getter, line in (
            ("model/element/TMsgElement.cpp", "QvSettings", "    const TQVNSettings* settings = QvSettings::program();\n"),
            ("libraries/QvActiveLibraries.cpp", "QvActiveLibraries", "    state = QvActiveLibraries::program();\n"),
            ("messaging/service/ui/TfValServ.cpp", "QvProgramSwitches", "    if (QvProgramSwitches :: program().Developer)\n"),
            ("engine/profile/ProfileStore.cpp", "QvMasterTables", "    QvMasterTables::program().storage.reset();\n"),
        ):
            with self.subTest(path=path):
                self.assert_fault({path: "// QvSettings::program() in a comment is no call\n" + line}, path + ":2",
                                  getter + "::program() — code outside app/ reads no program-wide getter")

    def test_program_wide_getter_definitions_and_app_pass(self):
        code, out = self.run_check({
            "model/program/TQVNSettings.cpp": "TQVNSettings* QvSettings::program() { return g_settings.load(); }\n",
            "libraries/QvActiveLibraries.cpp": "QvActiveLibraries& QvActiveLibraries::program() {\n    return s;\n}\n",
            "libraries/QvActiveLibraries.h": "    static QvActiveLibraries& program();\n",
            "app/QvProgram.cpp": "QvMasterTables& QvProgram::masterTables() const { return QvMasterTables::program(); }\n",
            "app/ui/TfMain.cpp": "    const QvProgramSwitches& sw = QvProgramSwitches::program();\n",
        })
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "")

    def test_every_fault_is_listed(self):
        code, out = self.run_check({
            "model/element/TMsgElement.cpp": '#include "engine/profile/ProfileStore.h"\n',
            "engine/profile/ProfileStore.cpp": "#include <QMainWindow>\n",
        })
        self.assertEqual(code, 1)
        self.assertEqual(len(out.splitlines()), 2, out)


if __name__ == "__main__":
    unittest.main()
