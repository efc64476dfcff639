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
    case Command::Erase: // a transfer of its own: not while a hand moves the arm
        return {true, false, false};
    case Command::Record:
        return {true, false, true};
    case Command::EditTable:
    case Command::Open:
    case Command::Save: // a save during a recording would miss the rows still coming
        return {false, false, false};
    case Command::AddRow:
        return {false, true, false};
    case Command::Cancel:
    case Command::UserStatement: // anything may be typed: it could move the arm
    case Command::ListGroups:
        return {true, false, false};
    }
    return {true, false, false};
}

// Commands that move the arm or the nozzle: never queued behind other work, where they would
// reach the arm long after they were meant.
constexpr bool movesArm(Command command) {
    return command == Command::Jog || command == Command::MoveToRow ||
           command == Command::Suction || command == Command::NozzleAngle;
}

// Commands that touch neither the arm nor its controller: only the table and its files.
constexpr bool tableOnly(Command command) {
    return command == Command::EditTable || command == Command::AddRow ||
           command == Command::Open || command == Command::Save;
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
constexpr Verdict kTransferBusy{false, "transfer_busy"};
constexpr Verdict kRunBusy{false, "run_busy"};

// While the table is played (or typed onto the controller to be played): what would clash
// with it waits for its end, and says so.
Verdict duringRun(Command command) {
    if (movesArm(command)) return kArmBusy;
    return needsOf(command).duringRun ? kAllowed : kRunBusy;
}

Verdict verdict(Command command, Mode mode) {
    const Needs needs = needsOf(command);
    if (command == Command::Cancel)
        return mode == Mode::Transfer || mode == Mode::RunUpload ? kAllowed : kSilent;
    switch (mode) {
    case Mode::Disconnected:
        return needs.port ? kConnectFirst : kAllowed;
    case Mode::Idle:
        return kAllowed;
    case Mode::Transfer:
        // Nothing reaches the controller while a file is typed or erased: a statement sent
        // meanwhile would land inside the file, or wait behind the transfer and run long after
        // it was meant. The table is the user's to edit.
        if (tableOnly(command)) return kAllowed;
        return command == Command::Download ? kSilent : kTransferBusy;
    case Mode::RunUpload:
        // The run button stops the run, and with it the upload; the table waits as it does
        // for the run.
        if (command == Command::OnlineRun) return kAllowed;
        return tableOnly(command) ? duringRun(command) : kTransferBusy;
    case Mode::OnlineRun:
        return duringRun(command);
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

bool changeAllowed(Mode from, Mode to) {
    if (from == to || to == Mode::Disconnected) return true; // a port can always go
    switch (from) {
    case Mode::Disconnected:
        return to == Mode::Idle;
    case Mode::Idle:
        return true;
    case Mode::Transfer:
    case Mode::Recording:
    case Mode::OnlineRun:
        return to == Mode::Idle;
    case Mode::RunUpload:
        return to == Mode::Idle || to == Mode::OnlineRun;
    }
    return false;
}

} // namespace ArmModes
