/*
 * Reads a list of sound files, loads them into OpenAL buffers and plays the one that is the music.
 * loadSounds comes first: it fills the entries, opens the device through ALUT and creates one
 * buffer and one source per entry, so that the same index leads to all three. playMusic and
 * shutdown depend on the open device and do nothing without it. Problems become warnings on the
 * caller's stream, never a failure result, so the demo goes on in silence.
 */
#include "sound/GSoundManager.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "platform/PathUtil.h"
#include "platform/RegularFiles.h"
#include "platform/SoundLogs.h"
#include "platform/TextFields.h"

namespace {

// Far beyond the demo's music (a few MB) and its list (a line a sound).
constexpr std::uintmax_t MAX_SOUND_FILE_BYTES = 256u << 20;
constexpr std::uintmax_t MAX_SOUND_LIST_BYTES = 1u << 20;

void warnUnreadable(const char* name, std::ostream& warnings) {
    // A blank line in the list becomes an entry without a name, which is no fault worth a warning.
    if (name[0] == '\0') return;
    warnings << "Warning: cannot read the sound " << name << " (" << alutGetErrorString(alutGetError())
              << "); it stays silent." << std::endl;
}

}  // namespace

std::string soundFileProblem(const std::string& path) {
    if (path.empty()) return {};
    std::string problem;
    const int fd = openRegularFile(path, problem);
    if (fd < 0) return problem;
    unsigned char header[12] = {};
    const long read = readFromFile(fd, header, sizeof header, problem);
    closeFile(fd);
    const std::size_t got = read > 0 ? static_cast<std::size_t>(read) : 0;
    // The extension is checked only after the file was opened, so a missing file of another kind
    // is still reported.
    if (lowercaseExtension(path) != ".wav") return {};  // other kinds are left to the decoder
    // Bytes 0 to 3 must be RIFF and bytes 8 to 11 WAVE; the four between them are not checked. The
    // length test comes first, so a file shorter than 12 bytes is refused.
    if (got < sizeof header || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    return {};
}

std::vector<SoundEntry> readSoundList(const std::string& path) {
    std::vector<SoundEntry> entries;
    std::string text, why;
    if (!readRegularFile(path, MAX_SOUND_LIST_BYTES, text, why)) return entries;
    std::istringstream file(text);
    std::string line;
    int c = 0;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = file.get()) != EOF && c != '\n') line += static_cast<char>(c);
        // "a\n" gives one entry, since the second round meets the end with an empty line. "a\n\nb"
        // gives three, the middle one without a name.
        if (c == EOF && line.empty()) break;  // no line left (a last line without a break still counts)
        more = c != EOF;
        size_t pos = 0;
        auto skipBlanks = [&] {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        };
        auto word = [&] {
            // A carriage return ends a word too; otherwise the last word of a line from a Windows
            // file would be "true\r" and the loop flag would be lost.
            const size_t start = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
            return line.substr(start, pos - start);
        };
        skipBlanks();
        SoundEntry entry;
        copyText(entry.name, word());  // a path too long for the entry is cut, never written past it
        skipBlanks();
        // Only the exact word "true" loops; "True", "1" or no word means once. Blanks cannot be
        // quoted: "my song.wav true" gives the name "my" and the loop word "song.wav".
        entry.loop = word() == "true";
        entries.push_back(entry);
    }
    return entries;
}

void GSoundManager::quietenSoundLogs() { quietenSoundLibraryLog(); }

GSoundManager* GSoundManager::instance() {
    // Never deleted here, so the device is closed by calling shutdown, not by a destructor.
    static GSoundManager* manager = new GSoundManager();
    return manager;
}

void GSoundManager::loadSounds(const std::string& listPath, std::ostream& warnings) {
    // Checked separately because readSoundList returns an empty vector both for an unreadable list
    // and for an empty one.
    if (!regularFileProblem(listPath).empty()) {
        warnings << "Warning: cannot read the sound list " << listPath << "; the demo runs without music." << std::endl;
        return;
    }
    entries = readSoundList(listPath);
    if (std::none_of(entries.begin(), entries.end(), [](const SoundEntry& e) { return std::strcmp(e.name, MUSIC_FILE) == 0; }))
        warnings << "Warning: the sound list " << listPath << " does not name the music " << MUSIC_FILE
                  << "; the demo runs without music." << std::endl;
    // Must precede alutInit, which opens the device and is where the driver would complain.
    quietenSoundDriverErrors();
    if (alutInit(nullptr, nullptr) != AL_TRUE) {
        warnings << "Warning: no sound device (" << alutGetErrorString(alutGetError())
                  << "); the demo runs without sound." << std::endl;
        // Silent, but the files are still looked at (ALUT decodes only with a
        // device), so a missing or foreign one is known now rather than on a
        // machine with speakers.
        for (const SoundEntry& entry : entries) {
            const std::string problem = soundFileProblem(entry.name);
            if (!problem.empty())
                warnings << "Warning: cannot read the sound " << entry.name << " (" << problem << "); it stays silent."
                          << std::endl;
        }
        return;
    }
    // From here on playMusic and shutdown act. Without a device the entries stay filled, but there
    // are no sources or buffers.
    deviceOpen = true;
    alGetError();
    const ALsizei count = static_cast<ALsizei>(entries.size());
    // Entries that fail to load keep their slot as well, so that buffers[i] always belongs to
    // entries[i].
    sources.assign(entries.size(), 0);
    buffers.assign(entries.size(), 0);
    alGenBuffers(count, buffers.data());
    for (size_t i = 0; i < entries.size(); ++i) {
        ALenum format = 0;
        ALsizei size = 0;
        ALfloat frequency = 0;
        // Read here, a regular file of bounded size only (a FIFO named in the
        // list would hold the start for ever), then decoded from memory.
        std::string bytes, problem;
        if (entries[i].name[0] != '\0' && !readRegularFile(entries[i].name, MAX_SOUND_FILE_BYTES, bytes, problem)) {
            warnings << "Warning: cannot read the sound " << entries[i].name << " (" << problem << "); it stays silent."
                     << std::endl;
            continue;
        }
        // An entry without a name skipped the read above and arrives here with no bytes; it gets
        // no data, and warnUnreadable stays quiet about it.
        ALvoid* data = bytes.empty() ? nullptr
                                     : alutLoadMemoryFromFileImage(bytes.data(), static_cast<ALsizei>(bytes.size()),
                                                                   &format, &size, &frequency);
        // A file that cannot be read is named once and never claimed to play.
        if (data == nullptr) {
            warnUnreadable(entries[i].name, warnings);
            continue;
        }
        // OpenAL copies the samples into its buffer, so the decoded block can be freed right
        // after.
        alBufferData(buffers[i], format, data, size, static_cast<ALsizei>(frequency));
        std::free(data);
        entries[i].loaded = true;
    }
    alGenSources(count, sources.data());
    // This is an index into sources, not the OpenAL name of the source.
    for (size_t i = 0; i < entries.size(); ++i) entries[i].source = static_cast<int>(i);
    // The listener's gain scales everything heard, here to a tenth of full amplitude.
    alListenerf(AL_GAIN, 0.1f);
}

void GSoundManager::playMusic(std::ostream& news) {
    if (!deviceOpen) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (std::strcmp(entries[i].name, MUSIC_FILE) != 0 || !entries[i].loaded) continue;
        const ALuint source = sources[static_cast<size_t>(entries[i].source)];
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A repeated call neither restarts music that is playing nor announces it twice.
        if (state == AL_PLAYING) continue;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[i]));
        alSourcei(source, AL_LOOPING, entries[i].loop ? AL_TRUE : AL_FALSE);
        alSourcePlay(source);
        news << "Playing sound " << entries[i].name << " looping " << (entries[i].loop ? 1 : 0) << "\n" << std::flush;
    }
}

void GSoundManager::shutdown() {
    if (!deviceOpen) return;
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so the
    // sources go first, and alutExit comes after both because they need its context.
    for (const unsigned int source : sources) alSourceStop(source);
    alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    sources.clear();
    buffers.clear();
    entries.clear();
    alutExit();
    // Makes a second shutdown do nothing; loadSounds could then open the device afresh.
    deviceOpen = false;
}
