#include "gmqlib/Gmqint.h"
#include "support/Harness.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Report-like text: compresses well, so deflate takes in every block whole.
std::string Text(std::size_t size) {
    std::string text;
    std::uint32_t seed = 7;
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        text += "<TfrxMemoView Name=\"Memo" + std::to_string(seed % 500) + "\" Left=\"" +
                std::to_string(seed % 700) + ".5\" Text=\"Row " + std::to_string(seed >> 20) + "\"/>\n";
    }
    text.resize(size);
    return text;
}

// Bytes that do not compress.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t seed = 12345;
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::string ZlibCompress(const std::string& data, int level = 9) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        data.size(), level),
              Z_OK);
    out.resize(size);
    return out;
}

// zlib's own inflate of a whole stream into exactly expectedSize bytes; answers its code.
int ZlibUncompress(const std::string& packed, std::size_t expectedSize, std::string& out) {
    out.assign(expectedSize + 1, '\0');
    uLongf size = out.size();
    int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                            packed.size());
    out.resize(size);
    return result;
}

void Fill(TMemoryStream& stream, const std::string& data) {
    stream.SetSize(0);
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
    stream.SetPosition(0);
}

std::string Contents(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// A TZlib with its events recorded.
struct RecordedZlib {
    TZlib Zlib;
    std::vector<int> Progress;
    std::vector<std::pair<String, int>> Statuses;

    RecordedZlib() {
        Zlib.OnProgress = [this](TObject* sender, int percent) {
            EXPECT_EQ(sender, &Zlib);
            Progress.push_back(percent);
        };
        Zlib.OnStatus = [this](TObject* sender, const String& text, int code) {
            EXPECT_EQ(sender, &Zlib);
            Statuses.emplace_back(text, code);
        };
    }
};

void ExpectRising(const std::vector<int>& progress) {
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]) << "event " << i;
}

// A memory stream that takes only so many bytes, then refuses to grow.
class FullStream : public TMemoryStream {
public:
    explicit FullStream(std::int64_t limit) : FLimit(limit) {}
    int Write(const void* buffer, int count) override {
        if (Position() + count > FLimit) return 0;
        return TMemoryStream::Write(buffer, count);
    }

private:
    std::int64_t FLimit;
};

class ZlibTest : public AppTest {};

}  // namespace

TEST_F(ZlibTest, RoundTripsAgainstZlib) {
    const struct {
        const char* name;
        std::string data;
        int level;
    } cases[] = {
        {"one byte", "x", 9},
        {"one block less a byte", Text(4095), 9},
        {"one block", Text(4096), 9},
        {"one block and a byte", Text(4097), 9},
        {"many blocks", Text(300000), 9},
        {"stored", Noise(50000), 0},
        {"incompressible", Noise(200000), 6},
        {"zeros", std::string(1 << 20, '\0'), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedZlib packer;
        TMemoryStream source, packed;
        Fill(source, c.data);
        ASSERT_EQ(packer.Zlib.Compress(&source, &packed, c.level), 0);
        EXPECT_EQ(packer.Statuses, (std::vector<std::pair<String, int>>{{"Success", 0}}));
        ASSERT_FALSE(packer.Progress.empty());
        EXPECT_EQ(packer.Progress.back(), 100);
        ExpectRising(packer.Progress);

        std::string unpacked;
        ASSERT_EQ(ZlibUncompress(Contents(packed), c.data.size(), unpacked), Z_OK);
        EXPECT_TRUE(unpacked == c.data);

        // zlib's own stream, and ours, inflate back to the original.
        for (const std::string& stream : {ZlibCompress(c.data, c.level), Contents(packed)}) {
            RecordedZlib unpacker;
            TMemoryStream in, out;
            Fill(in, stream);
            ASSERT_EQ(unpacker.Zlib.Decompress(&in, &out), 0);
            EXPECT_TRUE(Contents(out) == c.data);
            EXPECT_EQ(unpacker.Statuses, (std::vector<std::pair<String, int>>{{"Success", 0}}));
            EXPECT_EQ(unpacker.Progress.back(), 100);
            ExpectRising(unpacker.Progress);
        }
    }
}

TEST_F(ZlibTest, ProgressAfterEveryBlockInPerCentOfTheSource) {
    const std::string data = Text(10 * 4096 + 123);
    RecordedZlib zlib;
    TMemoryStream source, packed;
    Fill(source, data);
    ASSERT_EQ(zlib.Zlib.Compress(&source, &packed, 9), 0);
    std::vector<int> expected;
    for (std::size_t block = 1; block * 4096 < data.size() + 4096; ++block)
        expected.push_back(static_cast<int>(std::min(block * 4096, data.size()) * 100 / data.size()));
    expected.push_back(100);
    EXPECT_EQ(zlib.Progress, expected);
    EXPECT_EQ(zlib.Zlib.GetPercent(), 100);
}

TEST_F(ZlibTest, RunStartsAtTheSourcePositionAndCountsFromItsStart) {
    const std::string data = Text(1000);
    RecordedZlib zlib;
    TMemoryStream source, packed;
    Fill(source, data);
    source.SetPosition(500);
    ASSERT_EQ(zlib.Zlib.Compress(&source, &packed, 9), 0);
    EXPECT_EQ(zlib.Progress, (std::vector<int>{50, 50}));
    std::string unpacked;
    ASSERT_EQ(ZlibUncompress(Contents(packed), 500, unpacked), Z_OK);
    EXPECT_EQ(unpacked, data.substr(500));
}

TEST_F(ZlibTest, EmptySource) {
    RecordedZlib packer;
    TMemoryStream empty, packed;
    ASSERT_EQ(packer.Zlib.Compress(&empty, &packed, 9), 0);
    // Header for level 9, an empty final block and the Adler-32 of nothing.
    EXPECT_EQ(Contents(packed), std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8));
    EXPECT_EQ(packer.Progress, std::vector<int>{100});
    EXPECT_EQ(packer.Statuses, (std::vector<std::pair<String, int>>{{"Success", 0}}));

    RecordedZlib unpacker;
    TMemoryStream out;
    EXPECT_EQ(unpacker.Zlib.Decompress(&empty, &out), Z_BUF_ERROR);
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(unpacker.Progress, std::vector<int>{100});
    EXPECT_EQ(unpacker.Statuses, (std::vector<std::pair<String, int>>{{"Zlib Error", Z_BUF_ERROR}}));
}

TEST_F(ZlibTest, DamagedStreamsFailWithTheirZlibCode) {
    const std::string data = Text(300000);
    const std::string good = ZlibCompress(data);
    auto flipped = [&](std::size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x55);
        return s;
    };
    std::string withDictionary;
    {
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, 9), Z_OK);
        const char dictionary[] = "TfrxMemoView";
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary), sizeof dictionary - 1);
        withDictionary.assign(1000, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = 100;
        z.next_out = reinterpret_cast<Bytef*>(withDictionary.data());
        z.avail_out = 1000;
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        withDictionary.resize(z.total_out);
        deflateEnd(&z);
    }
    const struct {
        const char* name;
        std::string stream;
        int code;
        bool keepsPrefix;  // what was inflated before the end is the original's start
    } cases[] = {
        {"cut in half", good.substr(0, good.size() / 2), Z_BUF_ERROR, true},
        {"last trailer byte missing", good.substr(0, good.size() - 1), Z_BUF_ERROR, true},
        {"header only", good.substr(0, 2), Z_BUF_ERROR, true},
        {"wrong checksum", flipped(good.size() - 1), Z_DATA_ERROR, true},
        {"damaged data", flipped(good.size() / 2), Z_DATA_ERROR, false},
        {"not zlib", "<?xml version=\"1.0\"?>", Z_DATA_ERROR, true},
        {"needs a dictionary", withDictionary, Z_NEED_DICT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedZlib zlib;
        TMemoryStream in, out;
        Fill(in, c.stream);
        EXPECT_EQ(zlib.Zlib.Decompress(&in, &out), c.code);
        EXPECT_EQ(zlib.Statuses, (std::vector<std::pair<String, int>>{{"Zlib Error", c.code}}));
        ExpectRising(zlib.Progress);
        if (c.keepsPrefix) {
            EXPECT_LE(out.Size(), static_cast<std::int64_t>(data.size()));
            EXPECT_TRUE(data.compare(0, out.Size(), Contents(out)) == 0);
        }
    }
}

TEST_F(ZlibTest, AbortFromOnProgressEndsTheRunAfterTheBlock) {
    const std::string data = Text(300000);
    const std::string packedData = ZlibCompress(data);
    for (bool deflating : {true, false}) {
        SCOPED_TRACE(deflating ? "compress" : "decompress");
        RecordedZlib zlib;
        zlib.Zlib.OnProgress = [&](TObject*, int percent) {
            zlib.Progress.push_back(percent);
            zlib.Zlib.SetAbort(true);
        };
        TMemoryStream in, out;
        Fill(in, deflating ? data : packedData);
        const int result = deflating ? zlib.Zlib.Compress(&in, &out, 9) : zlib.Zlib.Decompress(&in, &out);
        EXPECT_EQ(result, gmqZlibUserAbort);
        EXPECT_EQ(zlib.Statuses, (std::vector<std::pair<String, int>>{{"User Abort", -7}}));
        // The block's own event, then the closing one.
        EXPECT_EQ(zlib.Progress.size(), 2u);
        EXPECT_EQ(in.Position(), 4096);
        EXPECT_TRUE(zlib.Zlib.Abort());
        if (deflating) {
            std::string unpacked;
            EXPECT_NE(ZlibUncompress(Contents(out), data.size(), unpacked), Z_OK);
        } else {
            EXPECT_LT(out.Size(), static_cast<std::int64_t>(data.size()));
        }

        // The next run starts with the flag cleared.
        zlib.Zlib.OnProgress = nullptr;
        Fill(in, deflating ? data : packedData);
        out.SetSize(0);
        EXPECT_EQ(deflating ? zlib.Zlib.Compress(&in, &out, 9) : zlib.Zlib.Decompress(&in, &out), 0);
        EXPECT_FALSE(zlib.Zlib.Abort());
    }
}

TEST_F(ZlibTest, WaitingMessagesAreHandledDuringTheRun) {
    const std::string data = Text(300000);
    RecordedZlib zlib;
    bool handled = false;
    vclPost([&] {
        handled = true;
        zlib.Zlib.SetAbort(true);
    });
    TMemoryStream source, packed;
    Fill(source, data);
    EXPECT_EQ(zlib.Zlib.Compress(&source, &packed, 9), gmqZlibUserAbort);
    EXPECT_TRUE(handled);
    EXPECT_LT(source.Position(), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(zlib.Statuses, (std::vector<std::pair<String, int>>{{"User Abort", -7}}));
}

TEST_F(ZlibTest, StreamErrorsPassThroughAndLeaveTheObjectUsable) {
    const std::string data = Text(100000);
    RecordedZlib zlib;
    TMemoryStream source;
    Fill(source, data);
    FullStream full(100);
    EXPECT_THROW(zlib.Zlib.Compress(&source, &full, 9), EWriteError);
    EXPECT_TRUE(zlib.Statuses.empty());

    TMemoryStream packed;
    Fill(source, ZlibCompress(data));
    FullStream fullUnpacked(5000);
    EXPECT_THROW(zlib.Zlib.Decompress(&source, &fullUnpacked), EWriteError);

    Fill(source, data);
    ASSERT_EQ(zlib.Zlib.Compress(&source, &packed, 9), 0);
    std::string unpacked;
    ASSERT_EQ(ZlibUncompress(Contents(packed), data.size(), unpacked), Z_OK);
    EXPECT_TRUE(unpacked == data);
}

TEST_F(ZlibTest, SecondRunOnTheSameObjectDuringARunIsRefused) {
    const std::string data = Text(20000);
    RecordedZlib zlib;
    int refused = 0;
    zlib.Zlib.OnProgress = [&](TObject*, int) {
        TMemoryStream otherSource, otherDestination;
        try {
            zlib.Zlib.Compress(&otherSource, &otherDestination, 9);
        } catch (const Exception&) {
            ++refused;
        }
    };
    TMemoryStream source, packed;
    Fill(source, data);
    ASSERT_EQ(zlib.Zlib.Compress(&source, &packed, 9), 0);
    EXPECT_EQ(refused, 6);  // five blocks and the closing event
    std::string unpacked;
    ASSERT_EQ(ZlibUncompress(Contents(packed), data.size(), unpacked), Z_OK);
    EXPECT_TRUE(unpacked == data);
}

TEST_F(ZlibTest, InvalidArgumentsFailWithStreamError) {
    TMemoryStream source, destination;
    Fill(source, "abc");
    const struct {
        const char* name;
        TStream* source;
        TStream* destination;
        int level;
    } cases[] = {
        {"level 10", &source, &destination, 10},
        {"level -2", &source, &destination, -2},
        {"no source", nullptr, &destination, 9},
        {"no destination", &source, nullptr, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedZlib zlib;
        EXPECT_EQ(zlib.Zlib.Compress(c.source, c.destination, c.level), Z_STREAM_ERROR);
        EXPECT_EQ(zlib.Statuses, (std::vector<std::pair<String, int>>{{"Zlib Error", Z_STREAM_ERROR}}));
        EXPECT_EQ(destination.Size(), 0);
    }
}
