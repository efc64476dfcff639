#pragma once

// What each state of the arm allows: one rule, read by every handler that talks to the arm or
// changes the action group, so a command is refused the same way wherever it comes from.
namespace ArmModes {

enum class Mode {
    Disconnected, // no port open
    Idle,         // a port open, nothing running
    Transfer,     // a download to a stored group is being typed
    OnlineRun,    // the table plays on the arm, the port open
    // A run still marked after its port went away: the arm may still be playing it, so what
    // would clash with it stays refused, and what needs the port asks for it.
    OnlineRunUnlinked,
    Recording, // a hand moves the arm and its positions become rows
};

enum class Command {
    Jog,          // the pad, the Z buttons, holding one, and going home
    MoveToRow,    // a row's marker sends the arm there
    Suction,      // the suction button
    NozzleAngle,  // the nozzle's angle slider
    Teach,        // teach mode
    ReadPosition, // the arm's position read into a new row
    Download,     // the table stored as a group on the controller
    Erase,        // one stored group, or all
    RunGroup,     // a stored group played
    StopGroup,    // a playing group stopped
    OnlineRun,    // the table played (or, while it plays, stopped)
    Record,       // a recording started
    EditTable,    // insert, update, delete, undo, redo, a cell edited in place
    AddRow,       // a row appended from the controls
    Open,         // a file opened or appended
    Save,         // the table saved
};

// True when the command may run in this mode.
bool allowed(Command command, Mode mode);

// The language key of the notice a refusal shows: "connect_first", "recording_busy",
// "arm_busy" (a motion that would wait behind a transfer or clash with a run) or "run_busy"
// (what would change the table or the arm while the table runs online). nullptr when the
// command is allowed, or refused without a word (a download is under way and its button is
// disabled).
const char *refusalNotice(Command command, Mode mode);

} // namespace ArmModes
