#pragma once
// First-run values of the two unlock families. A menu calls its function whenever it opens: a
// family with no entry at all gets its first-run values, whatever the visit keys say, so a first
// launch that ended between the two menus still leaves every item either owned or buyable.
// Entries that hold a value are never rewritten.
namespace tf {

// The "med" family of the song menu: M songs, the spare entry, B music buttons (slots 0..M+B).
// Song 0 and music button 0 ("med" + (M + 1)) are "Acik", everything else "Kapali".
// Returns true when it wrote the family.
bool EnsureMedFamily(int M, int B);

// The "menu1Ens" family of the melody-maker menu: N instruments, instrument 0 "Yes", the others
// "No". Returns true when it wrote the family.
bool EnsureMenu1EnsFamily(int N);

}  // namespace tf
