// libFuzzer target for the bitmap size test and decoder: whatever the bytes, the size test
// answers a size exactly when the decoder decodes them, at that size, and the size read from
// the start of the file agrees with the size read from all of it.
#include "base/BitmapCodec.h"
#include "base/Error.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView file(data, static_cast<qsizetype>(size));
    std::optional<QSize> measured;
    try {
        measured = vx::MeasureBitmap(file);
    } catch (const vx::Error&) {
    }

    std::optional<QSize> fromStart;
    bool startRefused = false;
    try {
        fromStart = vx::MeasureBitmapStart(
            file.first(std::min<qsizetype>(file.size(), vx::kBitmapHeaderBytes)), size);
    } catch (const vx::Error&) {
        startRefused = true;
    }
    // The start alone may only refuse what the whole refuses, and answers only the same size.
    if (startRefused && measured) std::abort();
    if (fromStart && fromStart != measured) std::abort();

    std::optional<QSize> decoded;
    try {
        decoded = vx::DecodeBitmap(file).size();
    } catch (const vx::Error&) {
    }
    if (measured != decoded) std::abort();
    return 0;
}
