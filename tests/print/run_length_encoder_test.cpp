/*
 * Checks the run-length encoder byte for byte against worked streams and by a round trip through a
 * separate decoder. An in-memory sink collects the output and, given a capacity, can be made to
 * refuse it. The encoder is driven by Start, one Add for each byte and then Finish, which closes
 * the stream and returns the bytes written, or -1 when the sink has failed.
 */
#include "print/run_length_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using print::ByteSink;
using print::RunLengthEncoder;

namespace {

using Bytes = std::vector<uint8_t>;

class MemorySink final : public ByteSink {
public:
    explicit MemorySink(size_t capacity = SIZE_MAX) : m_capacity(capacity) {}
    bool Put(std::span<const uint8_t> bytes) override {
        // A span that does not fit is refused whole, so the stored bytes are never half of a Put.
        if (m_bytes.size() + bytes.size() > m_capacity) {
            return false;
        }
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    const Bytes& Data() const { return m_bytes; }

private:
    size_t m_capacity;
    Bytes m_bytes;
};

Bytes Encode(const Bytes& input, int64_t* count = nullptr) {
    MemorySink sink;
    RunLengthEncoder encoder(sink);
    encoder.Start();
    for (uint8_t value : input) {
        EXPECT_TRUE(encoder.Add(value));
    }
    int64_t written = encoder.Finish();
    if (count != nullptr) {
        *count = written;
    }
    return sink.Data();
}

// The RunLengthDecode filter as a PDF reader applies it.
Bytes Decode(const Bytes& encoded) {
    Bytes out;
    size_t at = 0;
    while (at < encoded.size()) {
        uint8_t length = encoded[at++];
        // Here 128 is read as a length byte, so it ends the stream; a 128 inside a literal block
        // is skipped over below and stays data.
        if (length == 128) {
            EXPECT_EQ(at, encoded.size()) << "bytes after the end-of-data marker";
            return out;
        }
        // A literal block holds length + 1 bytes: 1, 1, 2 copies the two bytes 1 and 2.
        if (length < 128) {
            out.insert(out.end(), encoded.begin() + static_cast<long>(at),
                       encoded.begin() + static_cast<long>(at + length + 1));
            at += length + 1;
        } else {
            // A run repeats the next byte 257 - length times: 255 gives 2 copies and 129 gives
            // 128, the longest run.
            out.insert(out.end(), static_cast<size_t>(257 - length), encoded[at++]);
        }
    }
    ADD_FAILURE() << "no end-of-data marker";
    return out;
}

Bytes Repeated(size_t count, uint8_t value) {
    return Bytes(count, value);
}

Bytes Counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}

Bytes Concatenated(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

TEST(RunLengthEncoder, EncodesKnownCases) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
    };
    // The 300 equal bytes split as 128 + 128 + 44, and 257 - 44 is 213. With 129 distinct bytes
    // the last one has the value 128, so the stream ends in a one-byte literal block 0, 128 and
    // then the marker 128.
    const Case cases[] = {
        {"nothing", {}, {128}},
        {"one byte", {5}, {0, 5, 128}},
        {"two equal bytes are a run", {9, 9}, {255, 9, 128}},
        {"literals then a pair", {1, 2, 3, 3}, {1, 1, 2, 255, 3, 128}},
        {"run then a different byte", {4, 4, 4, 7}, {254, 4, 0, 7, 128}},
        {"300 equal bytes", Repeated(300, 0xAA), {129, 0xAA, 129, 0xAA, 213, 0xAA, 128}},
        {"128 distinct bytes", Counting(128), Concatenated({{127}, Counting(128), {128}})},
        {"129 distinct bytes", Counting(129),
         Concatenated({{127}, Counting(128), {0, 128}, {128}})},
        {"128 equal bytes", Repeated(128, 0), {129, 0, 128}},
    };
    for (const Case& c : cases) {
        int64_t count = 0;
        Bytes encoded = Encode(c.input, &count);
        EXPECT_EQ(encoded, c.expected) << c.name;
        EXPECT_EQ(count, static_cast<int64_t>(encoded.size())) << c.name;
    }
}

TEST(RunLengthEncoder, RoundTripsMixedRunsAndLiterals) {
    // The fixed seed gives the same inputs on each run. Repeats of up to 300 exceed the 128-byte
    // run limit, so runs must be split.
    std::mt19937 random(20240305);
    for (int trial = 0; trial < 50; ++trial) {
        Bytes input;
        while (input.size() < 2000) {
            uint8_t value = static_cast<uint8_t>(random() % 4);
            size_t repeat = random() % 3 == 0 ? 1 + random() % 300 : 1;
            input.insert(input.end(), repeat, value);
        }
        EXPECT_EQ(Decode(Encode(input)), input) << "trial " << trial;
    }
}

TEST(RunLengthEncoder, StartForgetsAnUnfinishedStream) {
    MemorySink sink;
    RunLengthEncoder encoder(sink);
    encoder.Start();
    encoder.Add(1);
    encoder.Add(2);
    encoder.Start();
    encoder.Add(3);
    // The count covers the second stream alone, marker included: 0, 3, 128.
    EXPECT_EQ(encoder.Finish(), 3);
    EXPECT_EQ(sink.Data(), (Bytes{0, 3, 128}));
}

TEST(RunLengthEncoder, ReportsAFailingSink) {
    MemorySink sink(10);
    RunLengthEncoder encoder(sink);
    encoder.Start();
    bool allAdded = true;
    // The 200 bytes are distinct, so they cannot shrink to runs and must overflow the 10-byte
    // sink.
    for (uint8_t value : Counting(200)) {
        // Add stands before && so that it is still called for the remaining bytes once one has
        // failed.
        allAdded = encoder.Add(value) && allAdded;
    }
    EXPECT_FALSE(allAdded);
    EXPECT_EQ(encoder.Finish(), -1);
}
