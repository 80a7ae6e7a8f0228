/*
 * Reduces bytes to a 256-bit digest in hex. Input is taken in 32-byte blocks, each feeding one
 * 8-byte word to each of four lanes. add() mixes whole blocks at once and keeps the remainder in
 * pending_, which digest() folds in before mixing the lanes with each other and the length. The
 * bytes waiting in pending_ always number length_ % 32, so the two must change together.
 */
#include "base/ContentDigest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vx {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t Avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

std::uint64_t LittleEndianWord(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // Reversing the bytes on a big-endian machine gives the same digest there as on a
    // little-endian one.
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
        word = swapped;
    }
    return word;
}

// One block of four words, one word to each lane.
void AddBlock(std::array<std::uint64_t, 4>& lanes, const unsigned char* block) {
    for (size_t lane = 0; lane < 4; ++lane)
        lanes[lane] = Round(lanes[lane], LittleEndianWord(block + 8 * lane));
}

}  // namespace

ContentDigester::ContentDigester() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentDigester::add(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint64_t size = static_cast<std::uint64_t>(bytes.size());
    // A block begun by the pieces before is completed first.
    const std::uint64_t begun = length_ % 32;
    length_ += size;
    // With 20 bytes pending and 50 added, 12 complete the block, the loop mixes 32 more and the
    // last 6 start pending_ anew.
    if (begun) {
        const std::uint64_t taken = std::min<std::uint64_t>(32 - begun, size);
        std::memcpy(pending_.data() + begun, data, taken);
        data += taken;
        size -= taken;
        // The block is still incomplete, so it must not reach the lanes yet.
        if (begun + taken < 32) return;
        AddBlock(lanes_, pending_.data());
    }
    for (; size >= 32; data += 32, size -= 32) AddBlock(lanes_, data);
    if (size) std::memcpy(pending_.data(), data, size);
}

QByteArray ContentDigester::digest() const {
    // The rest, zero-padded to one more block; the length below tells the padding apart.
    std::array<std::uint64_t, 4> lanes = lanes_;
    // Working on copies leaves the digester unchanged, so more can be added afterwards. When
    // nothing is pending, a block of zeros is still mixed in.
    std::array<unsigned char, 32> tail{};
    std::memcpy(tail.data(), pending_.data(), length_ % 32);
    AddBlock(lanes, tail.data());

    QByteArray digest;
    digest.reserve(64);
    for (size_t i = 0; i < 4; ++i) {
        const std::uint64_t mixed =
            lanes[i] ^ std::rotl(lanes[(i + 1) % 4], 17) ^ std::rotl(lanes[(i + 2) % 4], 41) ^
            std::rotl(lanes[(i + 3) % 4], 7) ^ (length_ * kPrime4 + i * kPrime3);
        // number() drops leading zeros; padding each lane to 16 digits keeps the digest at 64.
        digest += QByteArray::number(Avalanche(mixed), 16).rightJustified(16, '0');
    }
    return digest;
}

QByteArray ContentDigest(QByteArrayView bytes) {
    ContentDigester digester;
    digester.add(bytes);
    return digester.digest();
}

}  // namespace vx
