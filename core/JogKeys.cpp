/*
 * Maps a pressed key to a direction-pad action: one of seven jog indices, or a step position for
 * the digit keys 1 to 5.
 */
#include "JogKeys.h"

std::optional<JogKeys::Action> JogKeys::forKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is masked out, so a keypad arrow still jogs, while Shift+Up or Ctrl+1 give
    // nullopt.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return std::nullopt;
    const auto jog = [](int index) { return Action{Action::Kind::Jog, index}; };
    switch (key) {
    case Qt::Key_Home:
        return jog(0);
    case Qt::Key_Up:
        return jog(1);
    case Qt::Key_Down:
        return jog(2);
    case Qt::Key_Left:
        return jog(3);
    case Qt::Key_Right:
        return jog(4);
    case Qt::Key_PageUp:
        return jog(5);
    case Qt::Key_PageDown:
        return jog(6);
    default:
        break;
    }
    // Key_1 to Key_5 are consecutive codes, so Key_3 gives step position 2.
    if (key >= Qt::Key_1 && key <= Qt::Key_5) return Action{Action::Kind::Step, key - Qt::Key_1};
    return std::nullopt;
}
