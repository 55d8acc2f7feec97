#pragma once
// The statistics of a validation session: how many messages were validated. A parse counts its
// message (THLMessage::Parse), and the count names the folder the repetition renderings of the
// message being validated go to. One object per session, shared by the session's threads: counting
// is atomic.

#include <atomic>

class QvValidationStats {
public:
    int ValidatedCount() const { return validated_.load(std::memory_order_relaxed); }
    // Counts one validated message; returns the new count.
    int CountValidated() { return validated_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Starts the count again at 0 (a new validation of the capture tab, a new session).
    void reset() { validated_.store(0, std::memory_order_relaxed); }

private:
    std::atomic<int> validated_{0};
};
