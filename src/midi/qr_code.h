#pragma once
// A QR code for a text, made with libqrencode.
#include <string>
#include <vector>

namespace tf::midi {

struct QrMatrix {
    int size = 0;            // modules a side, without the quiet zone
    std::vector<bool> dark;  // row by row, size * size
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// Medium error correction; an empty matrix if the text cannot be encoded.
QrMatrix qrFor(const std::string& text);

}  // namespace tf::midi
