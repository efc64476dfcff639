#pragma once

// What each state of the arm allows: one rule, read by every handler that talks to the arm or
// changes the action group, so a command is refused the same way wherever it comes from. The
// arm stores its mode and checks every change of it (ArmMode); nothing else decides a refusal.
namespace ArmModes {

enum class Mode {
    Disconnected, // no port open
    Idle,         // a port open, nothing running
    Transfer,     // a download or an erase is under way
    RunUpload,    // the table is being typed onto the controller for an online run
    OnlineRun,    // the table plays on the arm
    Recording,    // a hand moves the arm and its positions become rows
};

enum class Command {
    Jog,           // the pad, the Z buttons, holding one, and going home
    MoveToRow,     // a row's marker sends the arm there
    Suction,       // the suction button
    NozzleAngle,   // the nozzle's angle slider
    Teach,         // teach mode
    ReadPosition,  // the arm's position read into a new row
    Download,      // the table stored as a group on the controller
    Erase,         // one stored group, or all
    RunGroup,      // a stored group played
    StopGroup,     // a playing group stopped
    OnlineRun,     // the table played (or, while it plays or is typed, stopped)
    Record,        // a recording started
    EditTable,     // insert, update, delete, undo, redo, a cell edited in place
    AddRow,        // a row appended from the controls
    Open,          // a file opened or appended
    Save,          // the table saved
    Cancel,        // the transfer under way stopped before its next statement
    UserStatement, // a statement the user typed at the console, sent unchanged
    ListGroups,    // what the controller holds, listed
};

// True when the command may run in this mode.
bool allowed(Command command, Mode mode);

// The language key of the notice a refusal shows: "connect_first", "recording_busy",
// "arm_busy" (a motion that would clash with a run playing), "transfer_busy" (anything that
// talks to the arm while a transfer runs: only its Cancel and closing are allowed) or
// "run_busy" (a change that must wait for the run's end). nullptr when the command is allowed,
// or refused without a word (a button that is disabled meanwhile, a Cancel with nothing to
// cancel).
const char *refusalNotice(Command command, Mode mode);

// Whether the arm may go from one mode to the other: every change of the stored mode is
// checked against this.
bool changeAllowed(Mode from, Mode to);

} // namespace ArmModes
