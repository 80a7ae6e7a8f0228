#include "base/ContentDigest.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <vector>

using vx::ContentDigest;
using vx::ContentDigester;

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

// A file read through a small buffer is known by the same digest as when read whole, however
// the reads cut it (inside a block, at a block's end, pieces shorter than a block, empty ones);
// and the digest is the one records written before know their files by.
TEST(ContentDigest, IsTheSameMadePieceByPieceAndKeepsItsValues) {
    QByteArray content(1000, '\0');
    for (int i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 37 + 11);
    EXPECT_EQ(ContentDigest(content),
              "d9e06d2ed353c406196287dbc57f2c0fd5d07524979ea832b70f8cb69461ec2f");
    EXPECT_EQ(ContentDigest(content.left(45)),
              "fa6994612d2b4e79ae7abf6c477328ebb39cd6e3c32b62db6386375760a81288");
    EXPECT_EQ(ContentDigest(QByteArray()),
              "f7ce57847545c47b7026cd3737318b49437a01b45c6ccd5c82ea37a60ac6eb5a");

    const struct {
        const char* what;
        std::vector<int> pieces;  // lengths, repeated until the content is used up
    } cuts[] = {
        {"whole", {1000}},
        {"one byte at a time", {1}},
        {"blocks", {32}},
        {"across blocks", {7}},
        {"a block and a bit", {33}},
        {"uneven", {31, 1, 64, 5, 0}},
        {"the last in a piece", {999, 1}},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        for (const int length : {0, 1, 31, 32, 33, 45, 1000}) {
            const QByteArray bytes = content.left(length);
            ContentDigester digester;
            qsizetype at = 0;
            for (size_t i = 0; at < bytes.size(); ++i) {
                const qsizetype piece = cut.pieces[i % cut.pieces.size()];
                digester.add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
                at += piece;
            }
            EXPECT_EQ(digester.digest(), ContentDigest(bytes)) << length << " bytes";
        }
    }
}

}  // namespace
