/*
 * Encodes a text with libqrencode and copies the symbol into a QrMatrix, so the library's buffer
 * can be freed before returning.
 */
#include "midi/qr_code.h"

#include <qrencode.h>

namespace tf::midi {

QrMatrix qrFor(const std::string& text) {
    QrMatrix m;
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return m;
    m.size = code->width;
    m.dark.resize(std::size_t(m.size) * std::size_t(m.size));
    // libqrencode keeps other flags in the higher bits; bit 0 alone means dark.
    for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

}  // namespace tf::midi
