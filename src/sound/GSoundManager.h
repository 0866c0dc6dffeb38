#pragma once

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

constexpr std::size_t SOUND_NAME_SIZE = 50;
constexpr const char* SOUND_LIST_FILE = "Data/music/sounds.ini";
constexpr const char* MUSIC_FILE = "Data/music/epic.wav";

struct SoundEntry {
    int source = 0;
    char name[SOUND_NAME_SIZE] = {};  // cut to 49 characters
    bool loop = false;
    bool loaded = false;  // its file was read into a buffer
};

// Reads the sound list (one "path loop-word" line per sound); every line read
// becomes an entry, an empty one included.
std::vector<SoundEntry> readSoundList(const std::string& path);
// Why a sound file cannot be played, as far as can be told without decoding
// it (a missing file, a .wav that is no RIFF WAVE); empty when it looks right.
std::string soundFileProblem(const std::string& path);

// The demo's background music through OpenAL. Without a sound device the
// program runs on silently after one warning.
class GSoundManager {
public:
    static GSoundManager* instance();
    // Sets OpenAL's log level (unless the user set one) so that without a
    // sound device it prints nothing of its own. Changes the environment:
    // call it on the main thread before any other thread starts.
    static void quietenSoundLogs();

    // Warnings go to the given stream (the start-up hands a buffer when the
    // sound starts beside the window).
    void loadSounds(const std::string& listPath = SOUND_LIST_FILE, std::ostream& warnings = std::cerr);
    // Starts every entry named like the music unless it is already playing,
    // and says so on the given stream.
    void playMusic(std::ostream& news = std::cout);
    // Stops and frees every source and buffer and closes the sound device.
    void shutdown();
    bool hasDevice() const { return deviceOpen; }

    std::vector<SoundEntry> entries;
    std::vector<unsigned int> sources;
    std::vector<unsigned int> buffers;

private:
    GSoundManager() = default;
    bool deviceOpen = false;
};
