#pragma once
// The pseudo-random generator of test values and instance generation. A build seeds it once at
// its start, so every build starts a new sequence; every draw has equal odds among its choices.
// A generator made with a fixed seed restarts at that seed on every seeding instead, so that a
// test gets the same values from every build. One thread at a time.

#include <QtGlobal>

#include <optional>
#include <random>

class QvRandom {
public:
    QvRandom();  // seeded from the clock
    explicit QvRandom(quint32 fixedSeed);

    // The start of a build: from the clock, or back to the fixed seed.
    void Seed();
    // A whole number from 0 to count - 1; 0 when count is 1 or less.
    int Below(int count);

private:
    std::optional<quint32> fixedSeed_;
    std::mt19937 engine_;
};
