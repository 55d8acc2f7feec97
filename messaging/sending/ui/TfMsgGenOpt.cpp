/*
 * Edits the message generation options in two parts: a check list whose row i is bit i of a 16-bit
 * switch set, and a two-column table of name=value lines with a line editor in each value cell.
 * Every show rebuilds both parts, reloading the switches from the ini file and the values from the
 * options object, so edits left behind by Cancel do not reappear. OK packs the checks and the
 * trimmed editor texts back into name=value lines, stores them in the options object and the ini
 * file, and only then accepts. The repository row gets a browse button that fills its editor from
 * a file dialog.
 */
#include "messaging/sending/ui/TfMsgGenOpt.h"

#include "engine/generation/QvGenerationOptions.h"
#include "messaging/sending/GenerationOptionStore.h"
#include "messaging/sending/ui/QvDialogSize.h"
#include "model/store/QvShellOp.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

const QString kMsgGenOptSection = QStringLiteral("fMsgGenOpt");
// The filter is written as "description|pattern" pairs; dialogFilter converts it to the file
// dialog's form before use.
const QString kRepositoryDialogFilter = QStringLiteral("QVN Values Repository (*.mvr)|*.mvr");

// The editing limits of a value: digits only with a maximum length, or a maximum length.
struct ValueLimit {
    bool digitsOnly = false;
    int maxLength = 0;  // 0: free
};

// Any name not listed here gets no limit: free text of any length.
ValueLimit limitOf(const QString& name) {
    if (name == QvGenerationOptions::kRepetitionMaximum)
        return {true, 3};
    if (name == QvGenerationOptions::kNoValueOdds)
        return {true, 2};
    if (name == QvGenerationOptions::kDefaultRepository)
        return {false, 60};
    return {};
}

// A "|" filter as the file dialog writes it: "Text (*.a);;All (*.*)".
QString dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList names;
    // Only the even-indexed parts, the descriptions, are kept. Example: "A (*.a)|*.a|B (*.b)|*.b"
    // becomes "A (*.a);;B (*.b)", so each description must carry its own pattern in parentheses.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts.at(i);
    return names.join(QStringLiteral(";;"));
}

}  // namespace

TfMsgGenOpt::TfMsgGenOpt(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    RepositoryDialog = [this](const QString& start, const QString& filter, const QString& suffix) {
        QFileDialog dialog(this, QString(), start, dialogFilter(filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(suffix);
        // A non-empty start is also selected as a file, so a start that names a file opens in its
        // folder with that file chosen.
        if (!start.isEmpty())
            dialog.selectFile(start);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    connect(ui.bbOK, &QPushButton::clicked, this, &TfMsgGenOpt::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &TfMsgGenOpt::saveSize);
}

TfMsgGenOpt::~TfMsgGenOpt() = default;

void TfMsgGenOpt::FormCreate() {
    // created_ makes showEvent call FormCreate only on the first show, so the stored size is
    // restored once.
    created_ = true;
    QvDialogSize::restore(Ini, this, kMsgGenOptSection);
}

void TfMsgGenOpt::showEvent(QShowEvent* event) {
    if (!created_)
        FormCreate();
    // FormActivate runs on every show, before the base show, so the lists are filled before the
    // dialog appears.
    FormActivate();
    QDialog::showEvent(event);
}

void TfMsgGenOpt::saveSize() { QvDialogSize::save(Ini, this, kMsgGenOptSection); }

void TfMsgGenOpt::FormActivate() {
    // With no ini file, the switches come from kAllBits; otherwise LoadGenerationOptionBits reads
    // them, with 63 as its fallback.
    const quint16 bits = Ini ? LoadGenerationOptionBits(*Ini, 63) : QvGenerationOptions::kAllBits;
    ui.MGBO->clear();
    const QStringList texts = QvGenerationOptions::OptionTexts();
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts.at(i), ui.MGBO);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Row i is checked when bit i is set.
        item->setCheckState((bits & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    }
    const QStringList values = Options ? Options->Values : QvGenerationOptions::DefaultValues();
    ui.vLOpts->clearContents();
    ui.vLOpts->setRowCount(int(values.size()));
    for (int row = 0; row < values.size(); ++row) {
        const QString& line = values.at(row);
        const qsizetype eq = line.indexOf(u'=');
        // Only the first '=' splits a line: "a=b=c" gives name "a" and value "b=c", and a line
        // with no '=' gives its whole text as the name with an empty value.
        const QString name = eq < 0 ? line : line.left(eq);
        auto* option = new QTableWidgetItem(name);
        // Names are read-only because rowOf and bbOKClick read them back from this column.
        option->setFlags(option->flags() & ~Qt::ItemIsEditable);
        ui.vLOpts->setItem(row, 0, option);
        auto* editor = new QLineEdit(eq < 0 ? QString() : line.mid(eq + 1));
        editor->setObjectName(QStringLiteral("vLOptsValue%1").arg(row));
        const ValueLimit limit = limitOf(name);
        if (limit.digitsOnly)
            editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor));
        if (limit.maxLength > 0)
            editor->setMaxLength(limit.maxLength);
        // Every other row gets the bare editor as its cell widget; the repository row wraps its
        // editor in a container with a browse button, which is why ValueEditor also searches the
        // cell's children.
        if (name != QvGenerationOptions::kDefaultRepository) {
            ui.vLOpts->setCellWidget(row, 1, editor);
            continue;
        }
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(editor);
        auto* browse = new QToolButton(cell);
        browse->setObjectName(QStringLiteral("vLOptsBrowse"));
        browse->setText(QStringLiteral("..."));
        layout->addWidget(browse);
        connect(browse, &QToolButton::clicked, this, &TfMsgGenOpt::vLOptsEditButtonClick);
        ui.vLOpts->setCellWidget(row, 1, cell);
    }
}

QLineEdit* TfMsgGenOpt::ValueEditor(int row) const {
    QWidget* cell = ui.vLOpts->cellWidget(row, 1);
    if (auto* edit = qobject_cast<QLineEdit*>(cell))
        return edit;
    // Returns null when the row has no cell widget.
    return cell ? cell->findChild<QLineEdit*>() : nullptr;
}

int TfMsgGenOpt::rowOf(const QString& name) const {
    // Returns the first row whose name matches, or -1 when no row does.
    for (int row = 0; row < ui.vLOpts->rowCount(); ++row)
        if (ui.vLOpts->item(row, 0) && ui.vLOpts->item(row, 0)->text() == name)
            return row;
    return -1;
}

void TfMsgGenOpt::vLOptsEditButtonClick() {
    const int row = rowOf(QvGenerationOptions::kDefaultRepository);
    if (row < 0 || !RepositoryDialog)
        return;
    // The browse starts at the last repository file when there is one, otherwise at the library
    // folder.
    const QString start = LastRepositoryFile.isEmpty() ? LibraryFolder : LastRepositoryFile;
    const QString path = RepositoryDialog(start, kRepositoryDialogFilter, QStringLiteral("mvr"));
    if (path.isEmpty())
        return;
    // The editor gets StripPath of the chosen path, while LoadRepositoryWhenEmpty, if set, gets
    // the full path.
    ValueEditor(row)->setText(StripPath(path));
    if (LoadRepositoryWhenEmpty)
        LoadRepositoryWhenEmpty(path);
}

void TfMsgGenOpt::bbOKClick() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    // Row i sets bit i; the bits are held in a quint16.
    quint16 bits = 0;
    for (int i = 0; i < ui.MGBO->count(); ++i)
        if (ui.MGBO->item(i)->checkState() == Qt::Checked)
            bits |= quint16(1u << i);
    QStringList values;
    for (int row = 0; row < ui.vLOpts->rowCount(); ++row)
        values << ui.vLOpts->item(row, 0)->text() + u'=' + QvText::trim(ValueEditor(row)->text());
    if (Options) {
        Options->Bits = bits;
        Options->Values = values;
    }
    // The catch clears the busy state before the exception propagates, so a failed save leaves the
    // dialog open, though Options already holds the new values.
    try {
        if (Ini)
            QvGenerationOptionStore::saveOptions(*Ini, bits, values);
    } catch (...) {
        prompter.setBusy(false);
        throw;
    }
    prompter.setBusy(false);
    accept();
}
