#include "base/ContentDigest.h"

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
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
        word = swapped;
    }
    return word;
}

}  // namespace

QByteArray ContentDigest(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t length = static_cast<std::uint64_t>(bytes.size());
    std::array<std::uint64_t, 4> lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};

    // Whole blocks of four words, one word to each lane.
    std::uint64_t offset = 0;
    for (; offset + 32 <= length; offset += 32)
        for (size_t lane = 0; lane < 4; ++lane)
            lanes[lane] = Round(lanes[lane], LittleEndianWord(data + offset + 8 * lane));

    // The rest, zero-padded to one more block; the length below tells the padding apart.
    std::array<unsigned char, 32> tail{};
    if (length > offset) std::memcpy(tail.data(), data + offset, length - offset);
    for (size_t lane = 0; lane < 4; ++lane)
        lanes[lane] = Round(lanes[lane], LittleEndianWord(tail.data() + 8 * lane));

    QByteArray digest;
    digest.reserve(64);
    for (size_t i = 0; i < 4; ++i) {
        const std::uint64_t mixed =
            lanes[i] ^ std::rotl(lanes[(i + 1) % 4], 17) ^ std::rotl(lanes[(i + 2) % 4], 41) ^
            std::rotl(lanes[(i + 3) % 4], 7) ^ (length * kPrime4 + i * kPrime3);
        digest += QByteArray::number(Avalanche(mixed), 16).rightJustified(16, '0');
    }
    return digest;
}

}  // namespace vx
