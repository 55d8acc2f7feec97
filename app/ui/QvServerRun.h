#pragma once
// A server run ("/vs"): the program serves validation without a main window. Over a created
// program it makes the windowless frame and the parts the service needs (capture and service),
// opens the "/p" profile and runs the service on it as "Run as Validation Server" does: its window
// modally, and after "System Tray" its tray until "Stop Validation" or "Exit". The run is over when
// the service ends; without a profile to validate against it ends at once, having said so.
//
// Used on the user-interface thread.

#include <memory>

class QvCapturePart;
class QvProgram;
class QvServerFrame;
class QvServicePart;

class QvServerRun {
public:
    // program: created (QvProgram::create); it outlives the run.
    explicit QvServerRun(QvProgram& program);
    ~QvServerRun();
    QvServerRun(const QvServerRun&) = delete;
    QvServerRun& operator=(const QvServerRun&) = delete;

    // Opens the profile and runs the service window modally; returns when it closes or goes into
    // the tray.
    void start();
    // True once the run is over; until then the event loop keeps the service going.
    bool ended() const;
    // What the end of a run does: the service's copy of the profile goes, then the program's
    // shut-down (settings written, temporary files purged).
    void shutDown();

    QvServerFrame& frame() const { return *frame_; }
    QvServicePart& servicePart() const { return *servicePart_; }

private:
    void openCommandLineProfile();

    QvProgram& program_;
    std::unique_ptr<QvServerFrame> frame_;
    // The parts withdraw their services from the frame: they go before it, the service part
    // (whose windows close through the capture tab) first.
    std::unique_ptr<QvCapturePart> capturePart_;
    std::unique_ptr<QvServicePart> servicePart_;
};
