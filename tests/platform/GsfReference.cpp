/*
 * Wraps libgsf's OLE2 reader and writer so the tests can compare trees with the project's own
 * codec. read copies libgsf's children recursively into a QvCfNode tree, and write walks a tree
 * the same way to create children. Both run their work on a separate thread with a large stack and
 * wait for it. Both collect libgsf's warnings through a thread-local list that WarningCapture
 * installs, and any warning turns the result into an error. gsf_init and the log handler are set
 * up once per process on the first call.
 */
#include "GsfReference.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace GsfReference {
namespace {

// libgsf's reader recurses once per sibling: a storage with tens of thousands of streams needs
// far more than a normal thread's stack. The memory is reserved, not committed, until used.
constexpr size_t kCodecStackBytes = size_t(512) << 20;

// Warnings libgsf logs while the calling thread reads or writes; it reports damage only this way.
thread_local QStringList* t_warnings = nullptr;

// Once installed as GLib's default handler: while this thread has a capture, warnings and worse
// are recorded and lesser messages are dropped. Without a capture, every message goes to GLib's
// own default handler.
void logHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (t_warnings && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR))) {
        t_warnings->append(QString::fromUtf8(message));
        return;
    }
    if (t_warnings)
        return;  // libgsf's chatter during our own calls
    g_log_default_handler(domain, level, message, nullptr);
}

void initialiseOnce() {
    static std::once_flag once;
    // call_once runs gsf_init and installs the handler exactly once, even if read and write first
    // run on several threads. The handler is process-wide, but it records only into the calling
    // thread's t_warnings.
    std::call_once(once, [] {
        gsf_init();
        g_log_set_default_handler(logHandler, nullptr);
    });
}

void* runTrampoline(void* arg) {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
}

// Runs fn on a thread of its own with a large stack and waits for it.
void runOnLargeStack(std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kCodecStackBytes);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, runTrampoline, &fn);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        fn();  // no thread to be had: small files still read fine on this one
        return;
    }
    // Joining before returning keeps fn, and everything it captured by reference, alive for the
    // thread's whole run.
    pthread_join(thread, nullptr);
}

// Points this thread's t_warnings at its own list for its lifetime. It must be created inside the
// worker lambda, because t_warnings is thread-local.
struct WarningCapture {
    QStringList warnings;
    WarningCapture() { t_warnings = &warnings; }
    ~WarningCapture() { t_warnings = nullptr; }
};

// Depth-first copy of one libgsf storage into node. It stops at the first failure with error set,
// and children added before the failure stay on node.
bool readChildren(GsfInfile* infile, QvCfNode& node, QString& error) {
    const int n = gsf_infile_num_children(infile);
    for (int i = 0; i < n; ++i) {
        GsfInput* child = gsf_infile_child_by_index(infile, i);
        if (!child) {
            error = QStringLiteral("entry %1 of \"%2\" cannot be read").arg(i).arg(node.name);
            return false;
        }
        auto element = std::make_unique<QvCfNode>();
        element->name = QString::fromUtf8(gsf_input_name(child));
        element->parent = &node;
        // A child counts as a storage when it is an infile with a non-negative child count;
        // anything else is read as a stream.
        const bool isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        element->isStorage = isStorage;
        bool ok = true;
        if (isStorage) {
            ok = readChildren(GSF_INFILE(child), *element, error);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            element->mutableBytes().resize(qsizetype(size));
            // A zero-size stream skips the read. Otherwise the whole content is read in one call,
            // and a failed call is treated as a read error.
            if (size > 0 && !gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(element->mutableBytes().data()))) {
                error = QStringLiteral("stream \"%1\" cannot be read").arg(element->name);
                ok = false;
            }
        }
        // The child is released before the failure check, so an early return leaves no reference
        // behind.
        g_object_unref(child);
        if (!ok)
            return false;
        // Children are appended in libgsf's index order; read sorts the whole tree afterwards.
        node.children.push_back(std::move(element));
    }
    return true;
}

bool writeChildren(GsfOutfile* outfile, const QvCfNode& node, QString& error) {
    // libgsf keeps siblings in a sorted list: adding them in descending order is linear.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        const QvCfNode& element = **it;
        const QByteArray name = element.name.toUtf8();
        GsfOutput* child = gsf_outfile_new_child(outfile, name.constData(), element.isStorage);
        if (!child) {
            error = QStringLiteral("cannot add \"%1\"").arg(element.name);
            return false;
        }
        bool ok = true;
        // A storage recurses, and a stream with no bytes gets no write call.
        if (element.isStorage)
            ok = writeChildren(GSF_OUTFILE(child), element, error);
        else if (!element.bytes().isEmpty() &&
                 !gsf_output_write(child, size_t(element.bytes().size()),
                                   reinterpret_cast<const guint8*>(element.bytes().constData()))) {
            error = QStringLiteral("cannot write \"%1\"").arg(element.name);
            ok = false;
        }
        // The child is closed even after a failed write. A close failure is reported only when
        // nothing failed earlier, so the first error is the one kept.
        if (!gsf_output_close(child) && ok) {
            error = QStringLiteral("cannot close \"%1\"").arg(element.name);
            ok = false;
        }
        g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<QvCfNode> read(const QByteArray& bytes, QString& error) {
    initialiseOnce();
    std::unique_ptr<QvCfNode> root;
    // The lambda runs on the worker thread and sets root and error by reference. The caller sees
    // them only after the join.
    runOnLargeStack([&] {
        WarningCapture capture;
        GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()),
                                               gsf_off_t(bytes.size()), FALSE);
        GError* gerr = nullptr;
        GsfInfile* infile = gsf_infile_msole_new(input, &gerr);
        g_object_unref(input);
        if (!infile) {
            error = gerr ? QString::fromUtf8(gerr->message) : QStringLiteral("not a compound file");
            if (gerr)
                g_error_free(gerr);
            return;
        }
        auto tree = std::make_unique<QvCfNode>();
        tree->isStorage = true;
        const bool ok = readChildren(infile, *tree, error);
        g_object_unref(infile);
        // Warnings mean libgsf may have dropped damaged entries, so the tree is discarded and the
        // warnings, joined with "; ", become the error.
        if (ok && !capture.warnings.isEmpty())
            error = capture.warnings.join(QStringLiteral("; "));
        else if (ok)
            root = std::move(tree);
    });
    // Sorted on the calling thread after the join, so that describe sees children in the node's
    // own order and not in libgsf's enumeration order.
    if (root)
        root->sortChildren();
    return root;
}

// out is set only when every child, the outfile close and the warning check all succeed; otherwise
// it is left unchanged.
bool write(const QvCfNode& root, QByteArray& out, QString& error) {
    initialiseOnce();
    bool ok = false;
    runOnLargeStack([&] {
        WarningCapture capture;
        GsfOutput* sink = gsf_output_memory_new();
        GsfOutfile* outfile = gsf_outfile_msole_new(sink);
        ok = outfile && writeChildren(outfile, root, error);
        if (outfile) {
            // Closing the outfile finishes the file in sink. A failure there is reported only when
            // no child failed first.
            if (!gsf_output_close(GSF_OUTPUT(outfile)) && ok) {
                error = QStringLiteral("cannot finish the file");
                ok = false;
            }
            g_object_unref(outfile);
        }
        if (ok && !capture.warnings.isEmpty()) {
            error = capture.warnings.join(QStringLiteral("; "));
            ok = false;
        }
        if (ok) {
            // The memory sink is closed before its bytes and size are copied into out.
            gsf_output_close(sink);
            const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
            out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(gsf_output_size(sink)));
        }
        // Released on every path; on success its bytes have already been copied into out.
        g_object_unref(sink);
    });
    return ok;
}

}  // namespace GsfReference
