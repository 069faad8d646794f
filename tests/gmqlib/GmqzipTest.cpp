#include "gmqlib/Gmqzip.h"
#include "support/Harness.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Text(std::size_t size) {
    std::string text;
    std::uint32_t seed = 11;
    while (text.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        text += "<TfrxMemoView Name=\"Memo" + std::to_string(seed % 300) + "\" Top=\"" + std::to_string(seed % 900) +
                "\" Text=\"" + std::to_string(seed >> 16) + "\"/>\n";
    }
    text.resize(size);
    return text;
}

std::string ZlibCompress(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        data.size(), 9),
              Z_OK);
    out.resize(size);
    return out;
}

std::string ZlibUncompress(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    uLongf outSize = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(packed.data()),
                         packed.size()),
              Z_OK);
    out.resize(outSize);
    return out;
}

void Fill(TMemoryStream& stream, const std::string& data) {
    stream.SetSize(0);
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
}

std::string Contents(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

class ThrowingStream : public TStream {
public:
    int Read(void*, int) override { throw EReadError("Stream read error"); }
    int Write(const void*, int) override { return 0; }
    std::int64_t Seek(std::int64_t, WORD) override { return 0; }
    std::int64_t Size() override { return 1000; }
};

class GmqzipTest : public AppTest {};

}  // namespace

TEST_F(GmqzipTest, CompressesFromThePositionIntoAnEmptiedDestination) {
    const std::string data = Text(50000);
    TMemoryStream source, destination;
    Fill(source, "F3Z" + data);
    Fill(destination, std::string(200000, 'j'));
    std::vector<int> progress;
    ASSERT_EQ(gmqCompressStream(&source, &destination, 9, 3, [&](TObject*, int percent) { progress.push_back(percent); }),
              0);
    EXPECT_TRUE(ZlibUncompress(Contents(destination), data.size()) == data);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), static_cast<int>(data.size() * 100 / (data.size() + 3)));
}

TEST_F(GmqzipTest, DecompressesAFileFromThePosition) {
    const std::string data = Text(70000);
    const std::string file = Scratch.Write("report.f3z", "F3Z" + ZlibCompress(data));
    TFileStream source(file, fmOpenRead);
    TMemoryStream destination;
    Fill(destination, "left over");
    std::vector<int> progress;
    ASSERT_EQ(gmqDecompressStream(&source, &destination, 3, [&](TObject*, int percent) { progress.push_back(percent); }),
              0);
    EXPECT_TRUE(Contents(destination) == data);
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
    EXPECT_EQ(progress.back(), 99);  // the three bytes before the stream are never read
}

TEST_F(GmqzipTest, NothingAfterThePositionIsABufferError) {
    TFileStream source(Scratch.Write("empty.f3z", "F3Z"), fmOpenRead);
    TMemoryStream destination;
    Fill(destination, "left over");
    std::vector<int> progress;
    EXPECT_EQ(gmqDecompressStream(&source, &destination, 3, [&](TObject*, int percent) { progress.push_back(percent); }),
              Z_BUF_ERROR);
    EXPECT_EQ(destination.Size(), 0);
    EXPECT_EQ(progress, std::vector<int>{0});
}

TEST_F(GmqzipTest, DamagedStreamIsNoSuccess) {
    std::string packed = ZlibCompress(Text(20000));
    packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x0F);
    TMemoryStream source, destination;
    Fill(source, packed);
    EXPECT_EQ(gmqDecompressStream(&source, &destination, 0), Z_DATA_ERROR);
    Fill(source, packed.substr(0, 100));
    EXPECT_EQ(gmqDecompressStream(&source, &destination, 0), Z_BUF_ERROR);
}

// Past ten million bytes the per cent value divides by the hundredth of the size, so the product
// never overflows; both sides of the limit end where their formula says.
TEST_F(GmqzipTest, PercentOfLargeSources) {
    const struct {
        std::size_t size;
        int last;
    } cases[] = {{10000000, 99}, {10000001, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TMemoryStream source, destination;
        Fill(source, std::string(c.size, 'a'));
        std::vector<int> progress;
        ASSERT_EQ(gmqCompressStream(&source, &destination, 1, 1, [&](TObject*, int p) { progress.push_back(p); }), 0);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), c.last);
        for (std::size_t i = 1; i < progress.size(); ++i) ASSERT_LE(progress[i - 1], progress[i]);
        EXPECT_TRUE(ZlibUncompress(Contents(destination), c.size - 1) == std::string(c.size - 1, 'a'));
    }
}

TEST_F(GmqzipTest, MissingStreamIsAnError) {
    TMemoryStream stream;
    Fill(stream, "data");
    bool called = false;
    auto handler = [&](TObject*, int) { called = true; };
    EXPECT_EQ(gmqCompressStream(nullptr, &stream, 9, 0, handler), Z_STREAM_ERROR);
    EXPECT_EQ(gmqCompressStream(&stream, nullptr, 9, 0, handler), Z_STREAM_ERROR);
    EXPECT_EQ(gmqDecompressStream(nullptr, &stream, 0, handler), Z_STREAM_ERROR);
    EXPECT_EQ(gmqDecompressStream(&stream, nullptr, 0, handler), Z_STREAM_ERROR);
    EXPECT_FALSE(called);
    EXPECT_EQ(Contents(stream), "data");
}

TEST_F(GmqzipTest, StreamExceptionsPassThrough) {
    ThrowingStream source;
    TMemoryStream destination;
    EXPECT_THROW(gmqDecompressStream(&source, &destination, 0), EReadError);
}
