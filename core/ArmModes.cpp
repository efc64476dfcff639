#include "ArmModes.h"

namespace ArmModes {
namespace {

// What a command needs and tolerates; every verdict follows from these three answers.
struct Needs {
    bool port;            // it talks to the arm
    bool duringRun;       // it does not clash with a run playing the table
    bool duringRecording; // it does not clash with a hand moving the arm
};

constexpr Needs needsOf(Command command) {
    switch (command) {
    case Command::Jog:
        return {true, false, false};
    case Command::MoveToRow:
        return {false, false, false};
    case Command::NozzleAngle: // without a port only the controls change
        return {false, false, true};
    case Command::Suction:
    case Command::Teach:
    case Command::StopGroup:
        return {true, true, true};
    case Command::ReadPosition:
    case Command::OnlineRun:
        return {true, true, false};
    case Command::Download:
    case Command::RunGroup:
        return {true, false, false};
    case Command::Erase: // waits in the queue until the recording lets the worker go
    case Command::Record:
        return {true, false, true};
    case Command::EditTable:
    case Command::Open:
    case Command::Save: // a save during a recording would miss the rows still coming
        return {false, false, false};
    case Command::AddRow:
        return {false, true, false};
    }
    return {true, false, false};
}

// Commands that move the arm or the nozzle: never queued behind other work, where they would
// reach the arm long after they were meant.
constexpr bool movesArm(Command command) {
    return command == Command::Jog || command == Command::MoveToRow ||
           command == Command::Suction || command == Command::NozzleAngle;
}

// Commands typed straight onto the line, which would land inside a file being typed.
constexpr bool writesDirectly(Command command) {
    return command == Command::Teach || command == Command::RunGroup || command == Command::Record;
}

struct Verdict {
    bool allowed;
    const char *notice;
};

constexpr Verdict kAllowed{true, nullptr};
constexpr Verdict kSilent{false, nullptr};
constexpr Verdict kConnectFirst{false, "connect_first"};
constexpr Verdict kBusy{false, "recording_busy"};
constexpr Verdict kArmBusy{false, "arm_busy"};
constexpr Verdict kRunBusy{false, "run_busy"};

Verdict verdict(Command command, Mode mode) {
    const Needs needs = needsOf(command);
    switch (mode) {
    case Mode::Disconnected:
        return needs.port ? kConnectFirst : kAllowed;
    case Mode::Idle:
        return kAllowed;
    case Mode::Transfer:
        // One transfer at a time; what does not move the arm waits behind it in the worker's
        // queue.
        if (command == Command::Download) return kSilent;
        return movesArm(command) || writesDirectly(command) ? kArmBusy : kAllowed;
    case Mode::OnlineRun:
        if (movesArm(command)) return kArmBusy;
        return needs.duringRun ? kAllowed : kRunBusy;
    case Mode::OnlineRunUnlinked:
        if (movesArm(command)) return kArmBusy;
        if (!needs.duringRun) return kRunBusy;
        return needs.port ? kConnectFirst : kAllowed;
    case Mode::Recording:
        return needs.duringRecording ? kAllowed : kBusy;
    }
    return kSilent;
}

} // namespace

bool allowed(Command command, Mode mode) {
    return verdict(command, mode).allowed;
}

const char *refusalNotice(Command command, Mode mode) {
    return verdict(command, mode).notice;
}

} // namespace ArmModes
