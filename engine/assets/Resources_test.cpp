// Resource folders: assets made in code and mounted from disk, typed loads, sprites of PNG
// textures, asynchronous loads, misses and unloading.
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/PngLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/core/Texture.h"
#include "tests/support/World.h"

namespace {

// Exercises the resource folders against real files in a temporary directory, then the PNG decoder
// on its own. The fixture tests mount or register entries, load them back by path without
// extension, and compare shared pointers to tell a cached asset from a fresh one. The registry is
// static, so entries would leak into the next test if the destructor did not clear them. The PNG
// tests need no fixture: they set LoadPng, which decodes at once, against OpenPng, which decodes
// on first read, using a sample picture and damaged copies of it.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests in one process share the name, hence the removal before the folder is filled.
        folder = std::filesystem::path(::testing::TempDir()) / ("res-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Sound" / "Etc");
        std::filesystem::create_directories(folder / "Data");
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete on disk before a test reads them.
        std::ofstream(folder / "Data" / "hello.txt") << "안녕";
        std::ofstream(folder / "Sound" / "Etc" / "Beep.sound") << "rate 8000\ntone 0 0.25 sine 440\n";
        std::ofstream(folder / "Sound" / "Etc" / "Broken.sound") << "tone nonsense\n";
        std::ofstream(folder / "ignored.wav") << "RIFF";
    }
    ~ResourcesTest() override {
        engine::Resources::Clear();
        std::filesystem::remove_all(folder);
    }

    yktest::World world;
    std::filesystem::path folder;
};

TEST_F(ResourcesTest, FolderFilesLoadAsTheKindTheirExtensionSays) {
    // Four files lie on disk, but .wav is not a known extension, so three entries are made. The
    // broken recipe counts too, since it is not parsed until it is loaded.
    EXPECT_EQ(engine::Resources::AddFolder(folder, "Res/"), 3u);
    auto text = engine::Resources::Load<engine::TextAsset>("Res/Data/hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "안녕");
    auto clip = engine::Resources::Load<engine::AudioClip>("Res/Sound/Etc/Beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "Beep");
    // The recipe plays 0.25 s at a rate of 8000, so 0.25 * 8000 = 2000 samples.
    EXPECT_EQ(clip->Samples(), 2000);
    EXPECT_EQ(engine::Resources::Load<engine::AudioClip>("Res/Sound/Etc/Beep"), clip) << "cached";
    EXPECT_FALSE(engine::Resources::Exists("Res/ignored"));
    EXPECT_EQ(engine::Resources::Paths("Res/Sound/"),
              (std::vector<std::string>{"Res/Sound/Etc/Beep", "Res/Sound/Etc/Broken"}));
}

TEST_F(ResourcesTest, MissesAndWrongTypesGiveNothing) {
    engine::Resources::AddFolder(folder);
    EXPECT_FALSE(engine::Resources::Load<engine::AudioClip>("Sound/Etc/Missing"));
    EXPECT_FALSE(engine::Resources::Load<engine::Texture>("Sound/Etc/Beep"));
    // The failed load as a texture leaves the entry usable: it still loads as the clip it is.
    EXPECT_TRUE(engine::Resources::LoadAny("Sound/Etc/Beep").Is<engine::AudioClip>());
    EXPECT_FALSE(engine::Resources::Load<engine::AudioClip>("Sound/Etc/Broken"));
    // A recipe that fails to parse gives an empty result to the caller; the reason goes to the log
    // with the line of the recipe.
    EXPECT_TRUE(world.Log().Contains("line 1: tone needs"));
}

TEST_F(ResourcesTest, TemplatesAndTexturesGivenInCodeAndSpritesOfTextures) {
    auto tmpl = std::make_shared<const engine::Template>(engine::Template{"Panel", false, {}});
    engine::Resources::Add("UI/Panel", tmpl);
    // Load strips const from the type before it looks the entry up, so both the const and the
    // plain request reach the one object.
    EXPECT_EQ(engine::Resources::Load<const engine::Template>("UI/Panel"), tmpl);
    EXPECT_EQ(engine::Resources::Load<engine::Template>("UI/Panel").get(), tmpl.get());

    auto texture = std::make_shared<engine::Texture>(4, 2, "Dot");
    engine::Resources::Add("Art/Dot", texture);
    auto sprite = engine::Resources::Load<engine::Sprite>("Art/Dot");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Tex, texture);
    EXPECT_EQ(sprite->Name, "Dot");
    // The sprite made from the texture is cached like any load, so a second request gives the same
    // object.
    EXPECT_EQ(engine::Resources::Load<engine::Sprite>("Art/Dot"), sprite);
}

TEST_F(ResourcesTest, AsynchronousLoadsCompleteInALaterFrame) {
    engine::Resources::AddFolder(folder);
    auto task = engine::Resources::LoadAsync<engine::AudioClip>("Sound/Etc/Beep");
    // A miss ends the task with an empty asset, not with a fault: Result() below would rethrow
    // one.
    auto missing = engine::Resources::LoadAnyAsync("Sound/Etc/Nothing");
    EXPECT_FALSE(task.IsDone());
    world.Tick();
    ASSERT_TRUE(task.IsDone());
    ASSERT_TRUE(missing.IsDone());
    EXPECT_TRUE(task.Result());
    EXPECT_FALSE(missing.Result());
}

TEST_F(ResourcesTest, UnloadUnusedDropsOnlyWhatNobodyHolds) {
    engine::Resources::AddFolder(folder);
    auto held = engine::Resources::Load<engine::AudioClip>("Sound/Etc/Beep");
    // The returned pointer is dropped at once, which leaves only the cache holding the text, so it
    // alone is unloaded next.
    engine::Resources::Load<engine::TextAsset>("Data/hello");
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 1u);
    EXPECT_EQ(engine::Resources::Load<engine::AudioClip>("Sound/Etc/Beep"), held);
    held.reset();
    // The text went in the first sweep and was not loaded again, so the clip is the one asset left
    // to drop.
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 1u);
}

TEST(PngLoader, DecodesTheRasterisedSampleArtAndReportsBrokenFiles) {
    auto texture = engine::LoadPng(std::filesystem::path(YK_BINARY_DIR) / "resources/Art/Sample.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 16);
    EXPECT_EQ(texture->Height(), 8);
    // Pixels are four bytes each, in the order red, green, blue, alpha.
    EXPECT_EQ(texture->Pixels()[0], 0xff);  // orange, opaque, on the left
    EXPECT_EQ(texture->Pixels()[1], 0x80);
    EXPECT_EQ(texture->Pixels()[2], 0x00);
    EXPECT_EQ(texture->Pixels()[3], 0xff);
    EXPECT_EQ(texture->GetPixel(12, 4).a, 0.0f);  // clear on the right

    const auto bad = std::filesystem::path(::testing::TempDir()) / "not-a.png";
    std::ofstream(bad) << "no image here";
    std::string error;
    EXPECT_FALSE(engine::LoadPng(bad, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PngLoader, AnOpenedPictureIsDecodedWhenFirstReadAndABrokenOneStaysClear) {
    const auto sample = std::filesystem::path(YK_BINARY_DIR) / "resources/Art/Sample.png";
    auto opened = engine::OpenPng(sample);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Width(), 16);
    EXPECT_EQ(opened->Height(), 8);
    EXPECT_FALSE(opened->HasPixels()) << "only the header read";
    EXPECT_EQ(opened->Pixels(), engine::LoadPng(sample)->Pixels()) << "the same pixels as decoded at once";
    // Pixels may be released only while the file can give them back. After SetPixel the file no
    // longer matches, so the same call refuses.
    EXPECT_TRUE(opened->ReleasePixels());
    EXPECT_FALSE(opened->HasPixels()) << "freed once uploaded";
    EXPECT_EQ(opened->Pixels(), engine::LoadPng(sample)->Pixels()) << "and decoded again when read";
    opened->SetPixel(0, 0, engine::Color::Black());
    EXPECT_FALSE(opened->ReleasePixels()) << "a changed picture keeps its pixels";
    EXPECT_EQ(opened->GetPixel(0, 0), engine::Color::Black());

    // A whole header over a body cut short, and files that are not pictures at all.
    std::ifstream in(sample, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = std::filesystem::path(::testing::TempDir()) / "cut.png";
    // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep all 33 of these and
    // end inside the next chunk.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, 40);
    const auto text = std::filesystem::path(::testing::TempDir()) / "text.png";
    std::ofstream(text) << "no image here";
    const auto huge = std::filesystem::path(::testing::TempDir()) / "huge.png";
    // Bytes 16 to 23 of a PNG hold width and height, big-endian. They are replaced by 2147483647
    // and 8; the explicit length is needed because the literal contains zero bytes.
    std::ofstream(huge, std::ios::binary)
        << whole.substr(0, 16) << std::string("\x7f\xff\xff\xff\x00\x00\x00\x08", 8) << whole.substr(24);
    std::string error;
    EXPECT_FALSE(engine::OpenPng(text, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    EXPECT_FALSE(engine::OpenPng(huge, &error)) << "a size no memory holds";
    EXPECT_NE(error.find("pixels"), std::string::npos) << error;
    EXPECT_FALSE(engine::LoadPng(cut, &error));

    // Capturing starts after the failing calls above, so the counts cover only what the deferred
    // decode reports.
    yktest::LogCapture log;
    auto broken = engine::OpenPng(cut, &error);
    ASSERT_TRUE(broken) << "its header is whole";
    // This first read triggers the decode, which fails, logs the file and leaves the picture
    // clear. Later reads neither fail nor log again.
    EXPECT_EQ(broken->GetPixel(0, 0).a, 0.0f) << "clear";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cut.png"), 1u);
    EXPECT_EQ(broken->GetPixel(1, 0).a, 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cut.png"), 1u) << "said once";
}

}  // namespace
