/*
 * Keeps three per-tree settings as bits of the tree's tag, read and written one bit at a time.
 * apply copies all three from a settings object.
 */
#include "model/element/QvTreeSettings.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvTree.h"

namespace {

// Bits of the tree's tag; a new tree's tag is 0, so each bit means what a new tree does not do.
constexpr int kFixedLengths = 0x1;
constexpr int kAutoTableAssign = 0x2;
constexpr int kEmptyRepetitions = 0x4;

// Sets or clears one bit and keeps the others; for example, tag 0x5 with bit 0x4 turned off gives
// 0x1.
void setBit(QvTree& tree, int bit, bool on) { tree.setTag(on ? tree.tag() | bit : tree.tag() & ~bit); }

}  // namespace

// This bit is stored inverted (set means fixed lengths), so a tag of 0 reads as auto-adjust on,
// and the setter passes !on.
bool QvTreeSettings::autoAdjustLengths(const QvTree& tree) { return !(tree.tag() & kFixedLengths); }

void QvTreeSettings::setAutoAdjustLengths(QvTree& tree, bool on) { setBit(tree, kFixedLengths, !on); }

bool QvTreeSettings::autoTableAssign(const QvTree& tree) { return tree.tag() & kAutoTableAssign; }

void QvTreeSettings::setAutoTableAssign(QvTree& tree, bool on) { setBit(tree, kAutoTableAssign, on); }

bool QvTreeSettings::allowEmptyRepetitions(const QvTree& tree) { return tree.tag() & kEmptyRepetitions; }

void QvTreeSettings::setAllowEmptyRepetitions(QvTree& tree, bool on) { setBit(tree, kEmptyRepetitions, on); }

// Each setter changes only its own bit, so any other bits of the tag survive apply.
void QvTreeSettings::apply(QvTree& tree, const TQVNSettings& settings) {
    setAutoAdjustLengths(tree, settings.AutoAdjMaxLen);
    setAutoTableAssign(tree, settings.AutoTableAssign);
    setAllowEmptyRepetitions(tree, settings.AllowEmptyReps);
}
