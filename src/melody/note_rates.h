#pragma once
// The playback rates of the melody maker's note buttons (content/note_rates.tsv), in button
// order from Do to Si: the chosen instrument's tone is previewed at these rates.
#include <filesystem>
#include <string>
#include <vector>

namespace tf::content {

struct NoteRateEntry {
    std::string note;  // "Do" ... "Si"
    float rate = 1;
};

// Throws std::runtime_error "note_rates.tsv:<line>: <problem>" for a malformed table.
std::vector<NoteRateEntry> loadNoteRates(const std::filesystem::path& contentDir);
// The table of the content folder, loaded once.
const std::vector<NoteRateEntry>& noteRates();

}  // namespace tf::content
