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

struct Verdict {
    bool allowed;
    const char *notice;
};

constexpr Verdict kAllowed{true, nullptr};
constexpr Verdict kSilent{false, nullptr};
constexpr Verdict kConnectFirst{false, "connect_first"};
constexpr Verdict kBusy{false, "recording_busy"};

Verdict verdict(Command command, Mode mode) {
    const Needs needs = needsOf(command);
    switch (mode) {
    case Mode::Disconnected:
        return needs.port ? kConnectFirst : kAllowed;
    case Mode::Idle:
        return kAllowed;
    case Mode::Transfer:
        // One download at a time; everything else waits behind it in the worker's queue.
        return command == Command::Download ? kSilent : kAllowed;
    case Mode::OnlineRun:
        return needs.duringRun ? kAllowed : kSilent;
    case Mode::OnlineRunUnlinked:
        if (!needs.duringRun) return kSilent;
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
