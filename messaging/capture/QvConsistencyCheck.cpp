/*
 * Runs the profile consistency check. It asks the conformance question and switches comparison
 * mode off. It then generates an example message from the profile, parses and validates it on the
 * capture service, and adds the usage, data type and delimiter checks and the standard segment
 * library comparison. Last, it reports the findings from the thread's DiscrepancyList. CheckState
 * and BusyCursor set state when built and undo it in their destructors, so an early return or an
 * exception still restores the profile and the cursor. CheckState must exist before the example is
 * generated, because generation reads the MSH-1 and MSH-2 examples it may replace.
 */
#include "messaging/capture/QvConsistencyCheck.h"

#include "engine/generation/TRuleProduction.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/validation/QvEngineContext.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

namespace {

const QString kFieldSeparator = QStringLiteral("|");
const QString kEncodingCharacters = QStringLiteral("^~\\&");

// Looks up the node by its path and casts its element to TMEField; the result is null when the
// element is not a TMEField, and CheckState then leaves both examples alone.
TMEField* exampleField(QvTree& tree, const QString& path) {
    return dynamic_cast<TMEField*>(TMsgElement::Of(FindNodeByPath(tree, path)));
}

// What the check changes for its run and gives back on every way out: the MSH-1 and MSH-2
// examples, the settings' ShowLibReminder (off) and the header's Reviewing (on).
class CheckState {
public:
    CheckState(QvTree& tree, TMsgStats* header, TQVNSettings* settings)
        : separator_(exampleField(tree, QStringLiteral("MSH.1"))),
          encoding_(exampleField(tree, QStringLiteral("MSH.2"))),
          header_(header),
          settings_(settings) {
        // Both fields must be present; otherwise nothing is saved here and the destructor writes
        // nothing back.
        if (separator_ && encoding_) {
            separatorExample_ = separator_->ValueSource().VSExample();
            encodingExample_ = encoding_->ValueSource().VSExample();
            // Only the total length is checked. For example, "|" and "^~\&" give 1 + 4 = 5 and
            // stay as they are, while an empty MSH-2 example gives 1 + 0 = 1, so both fields take
            // the defaults.
            if (separatorExample_.size() + encodingExample_.size() != 5) {
                separator_->ValueSource().SetVSExampleDirect(kFieldSeparator);
                encoding_->ValueSource().SetVSExampleDirect(kEncodingCharacters);
            }
        }
        if (settings_) {
            showLibReminder_ = settings_->ShowLibReminder;
            // The old value is kept in showLibReminder_ so that restoreSettings can put it back.
            settings_->ShowLibReminder = false;
        }
        if (header_)
            header_->Reviewing = true;
    }
    // Writes the settings again even when restoreSettings already ran; the second call only
    // repeats the same assignments.
    ~CheckState() {
        restoreSettings();
        if (separator_ && encoding_) {
            separator_->ValueSource().SetVSExampleDirect(separatorExample_);
            encoding_->ValueSource().SetVSExampleDirect(encodingExample_);
        }
    }
    CheckState(const CheckState&) = delete;
    CheckState& operator=(const CheckState&) = delete;

    // ShowLibReminder back and Reviewing cleared, ahead of the examples (step 9 of the check).
    void restoreSettings() {
        if (settings_)
            settings_->ShowLibReminder = showLibReminder_;
        if (header_)
            header_->Reviewing = false;
    }

private:
    TMEField* separator_;
    TMEField* encoding_;
    QString separatorExample_, encodingExample_;
    TMsgStats* header_;
    TQVNSettings* settings_;
    // Stays false when there are no settings, and in that case it is never written back.
    bool showLibReminder_ = false;
};

// The hourglass while the findings are collected, the normal cursor on every way out.
class BusyCursor {
public:
    BusyCursor() { QvPrompter::current().setBusy(true); }
    ~BusyCursor() { QvPrompter::current().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Calls a std::function hook only when it is set, which is what lets any hook of
// QvConsistencyCheck stay empty.
template <typename Hook, typename... Args>
void call(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

// Generates the expanded example message in consistency mode and returns it as segment lines; the
// condition text that comes back is ignored.
QStringList exampleLines(QvTree& tree, const TMsgStats* header) {
    TRuleER7 production;
    production.ExpandedMsg = true;
    production.Header = header;
    QString unused;
    production.ProduceWithCondition(tree, mgConsistency, unused);
    return production.Output;
}

// Steps 7 and 8: the example parsed and validated, the profile's own checks, then the libraries.
void collectFindings(QvConsistencyCheck& check, QStringList lines) {
    QvStandardComparison& job = check.comparison;
    QvCaptureService& capture = *job.capture;
    QvFindingList& findings = QvEngine::context().DiscrepancyList;
    // The capture tab shows the example text before the text is parsed.
    call(check.setCaptureText, lines);
    bool xml = false;
    capture.parse(lines, false, xml);
    // The busy cursor starts only after parsing and ends when this function returns or throws.
    BusyCursor busy;
    capture.ParseCounter().reset();
    // Emptied before validation so that the list holds only this run's findings; each later check
    // appends to the same list.
    findings.clear();
    capture.ValidateInstance(true, job.profile, findings, capture.CaptureTree());
    call(check.checkUsageCodes, findings);
    call(check.checkUnknownDatatypes, findings);
    // The delimiter check gets only the first profile node.
    CheckExampleDelimiters(findings, job.profile->first());
    // false selects the full library comparison instead of the compact marking path.
    CompareWithStandardSegLibs(job, false);
}

}  // namespace

// Needs at least four characters, so a bare "MSH" fails; the name comparison is case-sensitive.
bool QvConsistency::isHeaderLine(const QString& line) {
    const QString name = line.left(3);
    return line.size() >= 4 && (name == u"MSH" || name == u"BHS" || name == u"FHS");
}

QvConsistencyOutcome QvConsistency::runConsistencyCheck(QvConsistencyCheck& check) {
    QvStandardComparison& job = check.comparison;
    // Any missing piece ends the check before anything is changed or shown.
    if (!job.profile || job.profile->isEmpty() || !job.capture)
        return QvConsistencyOutcome::NoProfile;
    QvPrompter& prompter = QvPrompter::current();
    // Only a header whose conformance type is not strict raises the question; without a header the
    // question is skipped.
    if (job.header && job.header->ConformanceType() != mcStrict) {
        prompter.beep();
        if (!prompter.askYesNo(
                QStringLiteral("Consistency results may be misleading for non-implementanle profiles.\rContinue?")))
            return QvConsistencyOutcome::Declined;
    }
    // Switched off only when comparisonOn is set and reports that the mode is on.
    if (check.comparisonOn && check.comparisonOn())
        call(check.switchComparisonOff);
    call(check.showDetails, job.profile->first());
    // From here on, the guard restores the examples, the settings and Reviewing on every exit,
    // including the NoExample return below.
    CheckState state(*job.profile, job.header, check.settings);
    QStringList lines = exampleLines(*job.profile, job.header);
    if (lines.isEmpty() || !QvConsistency::isHeaderLine(lines.first())) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Unable to evaluate example message instance"));
        return QvConsistencyOutcome::NoExample;
    }
    // A first line shorter than eight characters, such as "MSH|", is replaced by the minimal
    // header "MSH|^~\&", which is exactly eight characters long.
    if (lines.first().size() < 8)
        lines.first() = QStringLiteral("MSH|^~\\&");
    // Declared after the example checks, so the capture is cleared only on paths where parsing may
    // have started; as the later local, it is destroyed before state.
    struct ClearCapture {
        QvConsistencyCheck& check;
        ~ClearCapture() {
            call(check.setCaptureText, QStringList());
            call(check.clearCapture);
            check.comparison.capture->clear();
        }
    } clearCapture{check};
    collectFindings(check, lines);
    // The capture text is emptied here already, before the results are reported; ClearCapture
    // empties it again on exit.
    call(check.setCaptureText, QStringList());
    // Settings and Reviewing are restored before the findings are shown, while the examples wait
    // for the destructor.
    state.restoreSettings();
    const QvFindingList& findings = QvEngine::context().DiscrepancyList;
    if (findings.isEmpty()) {
        prompter.showMessage(QStringLiteral("No discrepancies discovered"));
        return QvConsistencyOutcome::NoDiscrepancies;
    }
    call(check.showFindings, findings);
    return QvConsistencyOutcome::Discrepancies;
}
