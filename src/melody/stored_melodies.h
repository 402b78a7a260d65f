#pragma once
// The saved melodies read and written whole, for the commands and panels that move melodies in
// and out of the game: slot 1 to 3, or 0 for the last record. Same keys and order as the saved
// lists (notes first, then the count), but in one batch, so an import lands whole or not at all.
#include <vector>

namespace tf {
class Prefs;
}

namespace tf::melody_store {

// Empty for an empty slot or a slot number other than 0 to 3.
std::vector<int> read(const Prefs& prefs, int slot);
void write(Prefs& prefs, int slot, const std::vector<int>& melody);

}  // namespace tf::melody_store
