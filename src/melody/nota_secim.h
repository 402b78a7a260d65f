#pragma once
// One note row of the composer: keeps at most one of its note toggles on and remembers which
// note the row stands for.
#include <cstdint>
#include <string_view>

#include "platform/core/object.h"

namespace tf {

class NotaSecim : public ComponentOf<NotaSecim> {
public:
    // The note's identity inside a row; the child index of its toggle equals its value.
    enum class Nota : std::int32_t { Nil = 0, Do = 1, Re = 2, Mi = 3, Fa = 4, Sol = 5, La = 6, Si = 7 };

    // The child whose toggle was switched on last; empty until the row's first selection.
    GameObject* lastSelect = nullptr;
    Nota secilenNota = Nota::Nil;

    // Every child not named "Text" is a note toggle; its value-changed runs Select.
    void start() override;

    // The walk over the row after any of its toggles changed; `state` is not looked at.
    void Select(bool state);
    static Nota TagToNota(std::string_view tag);
    // The note of one toggle child: its tag's note while it is on, a rest while it is off.
    void ManuelSelected(GameObject* toggleChild);
    // Switches off every toggle of `row`.
    void transformStart(GameObject& row);

    void remap(const CloneMap& m) override { m(lastSelect); }
};

// Sits on each note toggle and hands the toggle's value-changed on to its row's ManuelSelected
// with the toggle itself as the argument. A template row kept out of play is left alone, so the
// composer's clearing of the template does not turn the template's note into a rest.
class NotaSecimToggle : public ComponentOf<NotaSecimToggle> {
public:
    void ValueChanged(bool isOn);
};

}  // namespace tf
