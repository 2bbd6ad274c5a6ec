// Pictures from bundles: side files, damaged and missing pictures, and one
// upload per picture.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Binary mode matters: the PNG signature holds line-end bytes that text mode would change on some
// platforms. The temporary stream closes at the end of the statement, so the file is complete when
// the function returns.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A failed ASSERT leaves only this helper, not the test that called it, and needs the function to
// return void.
void writePng(const fs::path& p, int w, int h, Color c) {
    fs::create_directories(p.parent_path());
    std::string error;
    ASSERT_TRUE(savePng(makeSurface(w, h, c.r8(), c.g8(), c.b8()).get(), p.string(), error)) << error;
}

// A pack with a bundle "art" of good, damaged and half-described pictures.
class PicturePack : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder named after itself, so tests running side by side do not touch
        // each other's files.
        dir = fs::path(VELMOR_BINARY_DIR) / "render-test-packs" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, such as pictures that a test added to its pack.
        fs::remove_all(dir);
        const fs::path art = dir / "bundles/art/Assets";
        writeFile(dir / "bundles/Android", R"({"bundles": ["art"]})");
        writePng(art / "pic.png", 20, 10, kRed);
        writeFile(art / "pic.png.sprite.json", R"({"pivot": [0, 1], "pixelsPerUnit": 10, "border": [1, 2, 3, 4]})");
        writePng(art / "plain.png", 40, 40, kGreen);  // 4 pixels wide on the stage
        // The first eight bytes are the real PNG signature, so the file looks like a picture until
        // its contents are decoded.
        writeFile(art / "broken.png", std::string("\x89PNG\r\n\x1a\n this is not the rest of a picture", 40));
        writePng(art / "badside.png", 8, 8, kBlue);
        // A pivot must be two numbers, so this text makes the whole side file invalid while the
        // picture beside it stays good.
        writeFile(art / "badside.png.sprite.json", R"({"pivot": "middle"})");
        std::string error;
        // The pack is opened last, once its manifest and pictures are on disk.
        ASSERT_TRUE(Assets::instance().openPack(dir.string(), error)) << error;
    }
    // Assets is a single shared instance, so an open pack would carry over into the next test.
    void TearDown() override { Assets::instance().close(); }

    fs::path dir;
};

TEST_F(PicturePack, SideFilesSetPivotScaleAndBorder) {
    LogCapture log;
    auto pic = Assets::instance().load<Sprite>("art", "Assets/pic.png");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->rect, (Rect{0, 0, 20, 10}));
    EXPECT_EQ(pic->pivot, (Vec2{0, 1}));
    EXPECT_FLOAT_EQ(pic->pixelsPerUnit, 10);
    EXPECT_EQ(pic->border, (SpriteBorder{1, 2, 3, 4}));
    // 20 x 10 pixels at 10 pixels per unit.
    EXPECT_EQ(pic->size(), (Vec2{2, 1}));
    // The pivot (0, 1) is the top left corner, so the sprite extends 2 units to the right and 1
    // unit down from it.
    EXPECT_EQ(pic->bounds(), Bounds::fromMinMax({0, -1, 0}, {2, 0, 0}));
    EXPECT_EQ(pic->name, "pic");

    auto plain = Assets::instance().load<Sprite>("art", "Assets/plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(plain->pixelsPerUnit, 100);
    // plain.png has no side file. That is normal and takes the defaults without a warning.
    EXPECT_EQ(log.count(LogLevel::Warning), 0);

    // A side file that cannot be read leaves the defaults, with a word.
    auto bad = Assets::instance().load<Sprite>("art", "Assets/badside.png");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(log.contains("art:Assets/badside.png.sprite.json"));

    // A texture of the same file is the sprite's own picture.
    EXPECT_EQ(Assets::instance().load<Texture>("art", "Assets/pic.png"), pic->texture);
}

TEST_F(PicturePack, DamagedAndMissingPicturesAreLoggedAndShowNothing) {
    RenderStage s;
    int errors = s.t.load(R"({"objects": [
        {"name": "good", "position": [-2, 0, 0],
         "components": [{"type": "SpriteRenderer", "sprite": {"bundle": "art", "path": "Assets/plain.png"}}]},
        {"name": "damaged", "position": [0, 0, 0],
         "components": [{"type": "SpriteRenderer", "sprite": {"bundle": "art", "path": "Assets/broken.png"}}]},
        {"name": "missing", "position": [2, 0, 0],
         "components": [{"type": "SpriteRenderer", "sprite": {"bundle": "art", "path": "Assets/gone.png"}}]},
        {"name": "no bundle",
         "components": [{"type": "SpriteRenderer", "sprite": {"bundle": "nowhere", "path": "Assets/plain.png"}}]}
    ]})",
                          "pictures.scene");
    // One error for each sprite that could not be loaded. The objects are still made, with an
    // empty sprite, as the loop below checks.
    EXPECT_EQ(errors, 3);
    EXPECT_TRUE(s.t.log.contains("art:Assets/broken.png"));
    EXPECT_TRUE(s.t.log.contains("\"damaged\""));
    EXPECT_TRUE(s.t.log.contains("bundle \"art\" has no asset \"Assets/gone.png\""));
    EXPECT_TRUE(s.t.log.contains("no bundle named \"nowhere\""));
    for (const char* name : {"damaged", "missing", "no bundle"}) {
        ASSERT_TRUE(s.t.find(name)) << name;
        EXPECT_EQ(s.t.find(name)->getComponent<SpriteRenderer>()->sprite, nullptr) << name;
    }

    s.t.frames(2);
    s.draw();
    // The good sprite is drawn although three others in the same scene failed.
    EXPECT_EQ(s.at({-2, 0}), rgba(kGreen));
    EXPECT_EQ(s.at({0, 0}), rgba(Color::black()));
    EXPECT_EQ(s.at({2, 0}), rgba(Color::black()));
}

// A valid grey PNG of any size, its pixels stored uncompressed.
std::string plainPng(uint32_t w, uint32_t h) {
    static uint32_t crcTable[256];
    // Builds the table for the CRC-32 that PNG uses: each entry is the result of shifting one byte
    // value through eight steps, so a checksum can then go byte by byte.
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
    // PNG stores its numbers with the high byte first.
    auto be32 = [](std::string& o, uint32_t v) {
        for (int i = 3; i >= 0; --i) o += char((v >> (8 * i)) & 0xff);
    };
    // Appends one chunk: length, type, data, checksum. The length counts the data alone, while the
    // checksum covers the type as well.
    auto chunk = [&](std::string& o, const char* type, const std::string& data) {
        be32(o, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        uint32_t c = 0xffffffffu;
        for (unsigned char b : body) c = crcTable[(c ^ b) & 0xff] ^ (c >> 8);
        o += body;
        be32(o, c ^ 0xffffffffu);
    };
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    // The length of 5 is needed because the text holds zero bytes, at which a plain C string would
    // end.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey
    chunk(png, "IHDR", ihdr);
    // A row is one filter byte, 0 for none, and then eight pixels to a byte, rounded up. A width
    // of 300 gives 1 + 38 = 39 bytes.
    const std::string row = std::string(1, '\0') + std::string((w + 7) / 8, '\0');
    std::string raw;
    raw.reserve(row.size() * h);
    for (uint32_t y = 0; y < h; ++y) raw += row;
    std::string z("\x78\x01", 2);  // zlib, stored blocks
    // Adler-32 over the unpacked rows, which zlib expects after the data. The first sum starts at
    // 1 and both are kept below 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so the data is cut into pieces of at most 65535 bytes.
    // Each starts with a byte that is 1 for the last block, then the length and its complement,
    // low byte first. For 300 x 200 there are 39 * 200 = 7800 bytes in a single block, with header
    // 01 78 1e 87 e1.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += char(at + n == raw.size() ? 1 : 0);
        z += char(n & 0xff);
        z += char(n >> 8);
        z += char(~n & 0xff);
        z += char((~n >> 8) & 0xff);
        z.append(raw, at, n);
    }
    // Unlike the block lengths, this checksum goes high byte first.
    be32(z, (b << 16) | a);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

// A 24-bit BMP file with every pixel black.
std::string plainBmp(int32_t w, int32_t h) {
    // BMP stores its numbers with the low byte first, the reverse of PNG.
    auto le32 = [](std::string& o, uint32_t v) {
        for (int i = 0; i < 4; ++i) o += char((v >> (8 * i)) & 0xff);
    };
    // BMP rows are padded to a multiple of 4 bytes: a width of 1 takes 3 bytes and is stored as 4,
    // while 9000 gives 27000 and needs no padding.
    const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u, pixels = rowBytes * uint32_t(h);
    std::string o = "BM";
    // The pixels start after a file header of 14 bytes and an info header of 40, hence the 54 here
    // and in the offset below.
    le32(o, 54 + pixels);
    le32(o, 0);
    le32(o, 54);
    le32(o, 40);
    le32(o, uint32_t(w));
    le32(o, uint32_t(h));
    o += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
    // The other six fields of the info header. Zero compression means plain pixels, and the rest
    // may be left at zero.
    for (int i = 0; i < 6; ++i) le32(o, 0);
    return o + std::string(pixels, '\0');
}

TEST_F(PicturePack, PicturesLargerThanARendererHoldsAreRefused) {
    writeFile(dir / "bundles/art/Assets/huge.png", plainPng(12000, 12000));
    // The file is a BMP under a .png name, and the test still expects its width to be read and
    // refused. One side over the limit is enough, however small the other is.
    writeFile(dir / "bundles/art/Assets/wide.png", plainBmp(9000, 1));
    writeFile(dir / "bundles/art/Assets/fine.png", plainPng(300, 200));
    std::string err;
    // Opened again because the three pictures were written after SetUp had opened the pack.
    ASSERT_TRUE(Assets::instance().openPack(dir.string(), err)) << err;
    LogCapture log;
    // The small picture comes from the same maker as the huge one. If it loads, the refusal below
    // is due to the size and not to a malformed file.
    auto fine = Assets::instance().load<Sprite>("art", "Assets/fine.png", &err);
    ASSERT_TRUE(fine) << err << " (the picture maker makes valid files)";
    EXPECT_EQ(fine->texture->width(), 300);
    EXPECT_FALSE(Assets::instance().load<Sprite>("art", "Assets/huge.png", &err));
    EXPECT_NE(err.find("art:Assets/huge.png: the picture is 12000x12000 pixels; at most 8192 pixels a side"),
              std::string::npos)
        << err;
    EXPECT_FALSE(Assets::instance().load<Sprite>("art", "Assets/wide.png", &err));
    EXPECT_NE(err.find("art:Assets/wide.png: the picture is 9000x1 pixels"), std::string::npos) << err;
    EXPECT_TRUE(log.contains("art:Assets/huge.png: the picture is 12000x12000"));
}

TEST_F(PicturePack, EachPictureIsUploadedOnce) {
    RenderStage s;
    auto pic = Assets::instance().load<Sprite>("art", "Assets/plain.png");
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        auto* r = s.t.world.createObject("copy")->addComponent<SpriteRenderer>();
        r->transform()->setPosition({x, 0, 0});
        r->sprite = pic;
    }
    for (int i = 0; i < 3; ++i) s.draw();
    // Three renderers over three frames share one picture, so the upload count stays at one.
    EXPECT_EQ(s.system->textures().uploads(), 1u);
    EXPECT_EQ(s.at({2, 0}), rgba(kGreen));

    // Once nothing holds the picture, its device texture goes too.
    for (auto* r : s.t.world.findObjectsOfType<SpriteRenderer>()) s.t.world.destroy(r->gameObject());
    s.t.frames(1);
    // The test's own pointer and the asset cache hold the picture besides the renderers, so both
    // must let go before it can be freed.
    pic.reset();
    Assets::instance().clearCache();
    // The texture count is read after another draw, with nothing left in the scene that uses the
    // picture.
    s.draw();
    EXPECT_EQ(s.system->textures().size(), 0u);
}

struct SideFile {
    const char* text;
    bool ok;
    // Part of the expected message; read only when the text should be refused.
    const char* errorHas;
};

void PrintTo(const SideFile& c, std::ostream* os) { *os << c.text; }

class SideFileText : public ::testing::TestWithParam<SideFile> {};

TEST_P(SideFileText, IsCheckedStrictly) {
    const SideFile& c = GetParam();
    Sprite s;
    // The settings are checked against the size of the sprite, so the rectangle must be set first.
    // Here it is 10 x 10 pixels.
    s.rect = {0, 0, 10, 10};
    std::string error;
    EXPECT_EQ(Sprite::applySettings(c.text, s, error), c.ok) << c.text;
    if (!c.ok) {
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        // Nothing is half applied.
        EXPECT_EQ(s.pivot, (Vec2{0.5f, 0.5f})) << c.text;
        EXPECT_FLOAT_EQ(s.pixelsPerUnit, 100) << c.text;
    }
}

// Many refused texts begin with a valid pivot of [0, 0], which differs from the default, so a
// pivot applied before the fault was found would show. The limits are tried on both sides: borders
// of 5 + 5 fill the width of 10 exactly, 6 + 5 are too wide. An outline may touch x = 10 but not
// 11, and three vertices allow the indices 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideFileText,
    ::testing::Values(SideFile{R"({})", true, ""},
                      SideFile{R"({"pivot": [-0.5, 2], "pixelsPerUnit": 32, "border": [5, 0, 5, 10]})", true, ""},
                      SideFile{R"([1, 2])", false, "JSON object"},
                      SideFile{R"({"pivot": [0.5]})", false, "pivot"},
                      SideFile{R"({"pivot": [0, 0], "pixelsPerUnit": 0})", false, "pixelsPerUnit"},
                      SideFile{R"({"pivot": [0, 0], "pixelsPerUnit": -3})", false, "pixelsPerUnit"},
                      SideFile{R"({"pivot": [0, 0], "border": [1, 1, 1]})", false, "border"},
                      SideFile{R"({"pivot": [0, 0], "border": [-1, 0, 0, 0]})", false, "border"},
                      SideFile{R"({"pivot": [0, 0], "border": [6, 0, 5, 0]})", false, "wider"},
                      SideFile{R"({"pivot": [0, 0], "pixelsperunit": 10})", false, "unknown member"},
                      SideFile{R"({"pivot": [1e300, 0]})", false, "pivot"},
                      SideFile{R"({"packing": "rectangle"})", true, ""},
                      SideFile{R"({"packing": "tight", "outline": {"vertices": [[0, 0], [10, 0], [5, 10]], "triangles": [0, 1, 2]}})",
                               true, ""},
                      SideFile{R"({"packing": "loose"})", false, "packing"},
                      SideFile{R"({"packing": "tight"})", false, "needs its"},
                      SideFile{R"({"outline": {"vertices": [[0, 0], [10, 0], [5, 10]], "triangles": [0, 1, 2]}})", false,
                               "only for"},
                      SideFile{R"({"packing": "tight", "outline": {"vertices": [[0, 0], [11, 0], [5, 10]], "triangles": [0, 1, 2]}})",
                               false, "outside"},
                      SideFile{R"({"packing": "tight", "outline": {"vertices": [[0, 0], [10, 0], [5, 10]], "triangles": [0, 1, 3]}})",
                               false, "does not exist"},
                      SideFile{R"({"packing": "tight", "outline": {"vertices": [[0, 0], [10, 0], [5, 10]], "triangles": [0, 1]}})",
                               false, "whole triangles"},
                      SideFile{R"({"packing": "tight", "outline": {"vertices": [[0, 0], [10, 0]], "triangles": [0, 1, 1]}})",
                               false, "vertices"}));

// A tight sprite's outline goes to world units around its pivot, with the
// texture coordinates of the picture's own pixels.
TEST(SpriteOutline, VerticesAroundThePivotWithTheirTextureCoordinates) {
    auto tex = solidTexture(kRed, 40, 20);
    // The sprite is the right half of the texture, so its texture coordinates must start at 0.5
    // and not at 0.
    auto s = Sprite::create(tex, Rect{20, 0, 20, 20});
    ASSERT_TRUE(s);
    std::string error;
    ASSERT_TRUE(Sprite::applySettings(R"({"pivot": [0, 0], "pixelsPerUnit": 10, "packing": "tight",
        "outline": {"vertices": [[0, 0], [20, 0], [10, 20]], "triangles": [2, 1, 0]}})", *s, error)) << error;
    EXPECT_TRUE(s->packed);
    EXPECT_EQ(s->packingMode, SpritePackingMode::Tight);
    // Pixels from the pivot divided by 10 per unit: (10, 20) becomes (1, 2).
    EXPECT_EQ(s->vertices, (std::vector<Vec2>{{0, 0}, {2, 0}, {1, 2}}));
    // The outline counts y upwards while texture coordinates run downwards, so the bottom vertices
    // get 1 and the top one 0. The top vertex lies at x = 20 + 10 = 30 of 40, which is 0.75.
    EXPECT_EQ(s->uv, (std::vector<Vec2>{{0.5f, 1}, {1, 1}, {0.75f, 0}}));
    EXPECT_EQ(s->triangles, (std::vector<uint16_t>{2, 1, 0}));
}

TEST(SpriteCreate, RefusesRectanglesOutsideTheTexture) {
    auto tex = solidTexture(kRed, 16, 8);
    // 8 + 8 = 16 just reaches the right edge and is allowed. Starting at 9 passes it by one pixel,
    // and the calls after that try an empty width, a scale of 0 and no texture at all.
    EXPECT_TRUE(Sprite::create(tex, Rect{8, 0, 8, 8}));
    EXPECT_FALSE(Sprite::create(tex, Rect{9, 0, 8, 8}));
    EXPECT_FALSE(Sprite::create(tex, Rect{0, 0, 0, 8}));
    EXPECT_FALSE(Sprite::create(tex, Rect{0, 0, 8, 8}, {0.5f, 0.5f}, 0));
    EXPECT_FALSE(Sprite::create(nullptr));
}

}  // namespace
}  // namespace eng::test
