#include "base/ContentDigest.h"

#include <gtest/gtest.h>

#include <QSet>

using vx::ContentDigest;

namespace {

// The save record knows a file by this digest: a file cut short, padded with zeros, with one
// bit changed anywhere or with two blocks swapped must never pass for the file it was.
TEST(ContentDigest, TellsApartEveryNearMissOfAContent) {
    QByteArray content(200, '\0');
    for (int i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 37 + 11);

    QSet<QByteArray> seen;
    auto add = [&](const QByteArray& bytes) {
        const QByteArray digest = ContentDigest(bytes);
        EXPECT_EQ(digest.size(), 64);
        EXPECT_FALSE(seen.contains(digest)) << "a collision at " << bytes.size() << " bytes";
        seen.insert(digest);
    };
    for (int length = 0; length <= content.size(); ++length) add(content.left(length));
    for (int zeros = 1; zeros <= 40; ++zeros) add(content + QByteArray(zeros, '\0'));
    for (int bit = 0; bit < content.size() * 8; ++bit) {
        QByteArray flipped = content;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        add(flipped);
    }
    add(content.mid(32, 32) + content.left(32) + content.mid(64));

    EXPECT_EQ(ContentDigest(content), ContentDigest(QByteArray(content)));
}

}  // namespace
