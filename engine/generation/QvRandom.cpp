#include "engine/generation/QvRandom.h"

#include <chrono>

namespace {

quint32 clockSeed() {
    return quint32(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

QvRandom::QvRandom() : engine_(clockSeed()) {}

QvRandom::QvRandom(quint32 fixedSeed) : fixedSeed_(fixedSeed), engine_(fixedSeed) {}

void QvRandom::Seed() { engine_.seed(fixedSeed_ ? *fixedSeed_ : clockSeed()); }

int QvRandom::Below(int count) {
    if (count <= 1)
        return 0;
    // The distribution is written out: std::uniform_int_distribution differs between standard
    // libraries, and a fixed seed must give the same values everywhere.
    const quint64 range = quint64(count);
    const quint64 limit = (quint64(engine_.max()) + 1) / range * range;
    quint64 draw;
    do
        draw = engine_();
    while (draw >= limit);
    return int(draw % range);
}
