#pragma once
// The game's colours. One theme colour per music button, shared by its long-tile fill and its
// song background; one colour per solfège note, shared by note buttons and sheet pages.
#include <array>

#include "platform/core/math.h"

namespace tf::art::palette {

// cyan, magenta, gold, lime, orange, violet, coral, teal, rose, sky
inline const std::array<Color, 10> kThemes = {
    Color::hex(0x22D3EE), Color::hex(0xE040FB), Color::hex(0xFFC53D), Color::hex(0xA3E635),
    Color::hex(0xFF8A3D), Color::hex(0x8B5CF6), Color::hex(0xFF6B6B), Color::hex(0x14B8A6),
    Color::hex(0xF472B6), Color::hex(0x38BDF8),
};

// Do, Re, Mi, Fa, Sol, La, Si
inline const std::array<Color, 7> kNotes = {
    Color::hex(0xFF4D5E), Color::hex(0xFF9F43), Color::hex(0xFFD93D), Color::hex(0x4ADE80),
    Color::hex(0x38BDF8), Color::hex(0x6366F1), Color::hex(0xC084FC),
};

inline const Color kNight = Color::hex(0x04060F);
inline const Color kNavy = Color::hex(0x0B1230);
inline const Color kNavyLight = Color::hex(0x1A2550);
inline const Color kInk = Color::hex(0x0A0E1F);
inline const Color kGold = Color::hex(0xF5C542);
inline const Color kGoldLight = Color::hex(0xFFE8A3);
inline const Color kGoldDeep = Color::hex(0xB7791F);
inline const Color kCyan = Color::hex(0x3EE6FF);
inline const Color kCyanDeep = Color::hex(0x0E7FB8);
inline const Color kWhite = Color::white();
inline const Color kRed = Color::hex(0xFF4D6D);
inline const Color kGreen = Color::hex(0x34D399);

}  // namespace tf::art::palette
