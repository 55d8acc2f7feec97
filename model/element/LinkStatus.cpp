#include "model/element/LinkStatus.h"

#include "platform/QvText.h"

#include <atomic>

namespace {

// Required wins over in use; an element neither in use nor required has no link state.
const QStringList kTable{
    QStringLiteral("0000=5"), QStringLiteral("0001=0"), QStringLiteral("0010=5"), QStringLiteral("0011=0"),
    QStringLiteral("0100=6"), QStringLiteral("0101=1"), QStringLiteral("0110=7"), QStringLiteral("0111=2"),
    QStringLiteral("1000=8"), QStringLiteral("1001=3"), QStringLiteral("1010=9"), QStringLiteral("1011=4"),
    QStringLiteral("1100=6"), QStringLiteral("1101=1"), QStringLiteral("1110=7"), QStringLiteral("1111=2"),
};

// kTable's values by the key read as four bits.
constexpr int kOrdinals[16] = {5, 0, 5, 0, 6, 1, 7, 2, 8, 3, 9, 4, 6, 1, 7, 2};

std::atomic<bool> g_ready{false};

}  // namespace

void InitLinkStatusTable() { g_ready.store(true); }

const QStringList* QvLinkStatus::table() { return g_ready.load() ? &kTable : nullptr; }

int QvLinkStatus::lookUp(const QString& key) {
    const QStringList* table = QvLinkStatus::table();
    if (!table)
        return 0;
    return QvText::valueOf(*table, key).toInt();
}

int QvLinkStatus::lookUp(unsigned bits) { return g_ready.load(std::memory_order_relaxed) && bits < 16 ? kOrdinals[bits] : 0; }
