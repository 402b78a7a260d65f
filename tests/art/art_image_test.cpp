// Pixel packing and picture identity: renderers key their caches on ids and versions, and every
// pixel reader relies on the byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/ui/image.h"

namespace {

TEST(ArtImage, PackStoresBytesRedGreenBlueAlphaInMemoryOrder) {
    const std::uint32_t px = tf::Image::pack({1.f, 0.5f, 0.f, 0.25f});
    std::uint8_t bytes[4];
    std::memcpy(bytes, &px, 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 64);
}

TEST(ArtImage, PackClampsAndUnpackInverts) {
    EXPECT_EQ(tf::Image::pack({2.f, -1.f, 0.f, 1.f}), tf::Image::pack({1.f, 0.f, 0.f, 1.f}));
    for (std::uint32_t px : {0u, 0xFFFFFFFFu, 0x80402010u, 0x01FE7F00u}) {
        EXPECT_EQ(tf::Image::pack(tf::Image::unpack(px)), px) << std::hex << px;
    }
}

TEST(ArtImage, NewImagesAreTransparentWithDistinctIds) {
    std::set<std::uint64_t> ids;
    for (int i = 0; i < 50; ++i) {
        tf::Image img(3, 2);
        ids.insert(img.id());
        EXPECT_EQ(img.at(2, 1), 0u);
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST(ArtImage, TouchAdvancesTheVersion) {
    tf::Image img(2, 2);
    const auto before = img.version();
    img.set(1, 1, tf::Image::pack(tf::Color::red()));
    img.touch();
    EXPECT_GT(img.version(), before);
    EXPECT_EQ(img.at(1, 1), tf::Image::pack(tf::Color::red()));
}

TEST(ArtImage, NegativeSizeGivesAnEmptyImage) {
    tf::Image img(-4, 3);
    EXPECT_EQ(img.width(), 0);
    EXPECT_EQ(img.height(), 3);  // no pixels either way: width times height is 0
}

}  // namespace
