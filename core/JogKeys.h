#pragma once

#include <Qt>
#include <optional>

// The keyboard's jog keys, as the direction pad shows them: Up / Down are Y+ / Y-, Left / Right
// are X+ / X- (X+ lies on the pad's left), Page Up / Page Down are Z+ / Z-, Home is the pad's
// centre, and 1 to 5 choose the step (2 to 10 mm).
namespace JogKeys {

struct Action {
    enum class Kind { Jog, Step };
    Kind kind;
    int value; // Jog: the jog index, 0 the centre to 6 Z-; Step: the step button's position, 0 to 4
    bool operator==(const Action &o) const { return kind == o.kind && value == o.value; }
};

// The action of a key pressed with these modifiers; nullopt for any other key, and for a key
// held with Shift, Ctrl, Alt or Meta (those belong to shortcuts and selections). The keypad's
// own keys count like the main ones.
std::optional<Action> forKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace JogKeys
