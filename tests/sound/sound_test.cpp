// The sound list and the music through OpenAL's wave-file output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sound/GSoundManager.h"
#include "support/GlTestContext.h"
#include "support/TestSystem.h"

TEST(SoundList, LinesAndLoopWords) {
    TempDir dir;
    const std::string list = dir.write("sounds.ini",
                                       "Data/music/epic.wav true\n"
                                       "  Data/music/epic.wav\tTrue extra words\n"
                                       "\n" +
                                           std::string(80, 'x') + " true\n"
                                           "last.wav true");  // no line break at the end
    const std::vector<SoundEntry> entries = readSoundList(list);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_STREQ(entries[0].name, "Data/music/epic.wav");
    EXPECT_TRUE(entries[0].loop);
    EXPECT_STREQ(entries[1].name, "Data/music/epic.wav");
    EXPECT_FALSE(entries[1].loop);  // any capital letter means no looping
    EXPECT_STREQ(entries[2].name, "");
    EXPECT_EQ(std::strlen(entries[3].name), 49u);  // cut to the entry, never past it
    EXPECT_TRUE(entries[3].loop);
    EXPECT_STREQ(entries[4].name, "last.wav");
    EXPECT_TRUE(readSoundList(dir.path("none.ini")).empty());
}

// Without a device the files are still looked at, so a broken one is named on
// any machine; a good one is not.
TEST(SoundList, FilesAreCheckedWithoutDecoding) {
    TempDir dir;
    std::string wave = "RIFF";
    wave += std::string(4, '\0') + "WAVEfmt ";
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
    } cases[] = {
        {"good.wav", wave, ""},
        {"empty.wav", "", "not a RIFF WAVE file"},
        {"noise.wav", std::string(64, '\x5a'), "not a RIFF WAVE file"},
        {"other.au", "anything", ""},  // other kinds are for the decoder to judge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(soundFileProblem(dir.write(c.name, c.content)), c.problem);
    }
    EXPECT_EQ(soundFileProblem(dir.path("missing.wav")), "no such file");
    EXPECT_EQ(soundFileProblem(test_system::deviceFile), "not a regular file");
    EXPECT_EQ(soundFileProblem(""), "");
}

TEST(SoundManager, MusicReallyPlaysIntoAWaveFile) {
    // OpenAL writes what it plays into a file instead of a sound card.
    TempDir dir;
    const std::string output = dir.path("played.wav");
    const std::string config = dir.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + output + "\n");
    test_system::setEnvironment("ALSOFT_CONF", config);
    // Run from the build folder, where the generated music is.
    ASSERT_TRUE(std::filesystem::exists("Data/music/epic.wav"));
    GSoundManager* sound = GSoundManager::instance();
    sound->loadSounds();
    ASSERT_TRUE(sound->hasDevice());
    ASSERT_EQ(sound->entries.size(), 1u);
    testing::internal::CaptureStdout();
    sound->playMusic();
    sound->playMusic();  // already playing: not started again
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Playing sound Data/music/epic.wav looping 1\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::ifstream in(output, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u + 1000u);
    size_t loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const int sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (std::abs(sample) > 50) ++loud;
    }
    EXPECT_GT(loud, 1000u) << "the written audio is silence";

    // Closed at the end; opened again in a folder whose list names music that is
    // not there: one warning naming the file, and no claim that it plays.
    sound->shutdown();
    EXPECT_FALSE(sound->hasDevice());
    const std::filesystem::path buildFolder = std::filesystem::current_path();
    dir.write("silent/Data/music/sounds.ini", "Data/music/epic.wav looping\n");
    std::filesystem::current_path(dir.path("silent"));
    testing::internal::CaptureStderr();
    sound->loadSounds();
    const std::string warnings = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(buildFolder);
    ASSERT_TRUE(sound->hasDevice());
    EXPECT_NE(warnings.find("Warning: cannot read the sound Data/music/epic.wav"), std::string::npos) << warnings;
    testing::internal::CaptureStdout();
    sound->playMusic();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    sound->shutdown();
}
