/*
 * Gathers a board row's text labels by walking its object tree.
 */
#include "online/board_rows.h"

namespace tf::board_rows {

namespace {
// An object's own labels go in before its children's, depth first.
void collect(GameObject& o, std::vector<ui::Text*>& out) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<ui::Text*>(c.get())) out.push_back(t);
    for (int i = 0; i < o.childCount(); ++i) collect(*o.child(i), out);
}
}  // namespace

std::vector<ui::Text*> labelsOf(GameObject& row) {
    std::vector<ui::Text*> out;
    collect(row, out);
    return out;
}

}  // namespace tf::board_rows
