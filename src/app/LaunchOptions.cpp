#include "app/LaunchOptions.h"

#include "app/DebugKeys.h"
#include "platform/PathUtil.h"
#include "platform/ScreenCapture.h"
#include "render/QualitySettings.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

// The whole text must be the number: "12x" stops before the end and is refused, as are a leading
// space, a plus sign and a number too big for long. A refusal can still have written value ("0"
// stores 0, "12x" stores 12), so callers must not use it after false.
bool parsePositive(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value > 0;
}

// A number of seconds that passes accepted; seconds is left as it was otherwise.
template <typename Accepted>
bool parseSeconds(const std::string& text, double& seconds, Accepted accepted) {
    const char* end = text.data() + text.size();
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !accepted(value)) return false;
    seconds = value;
    return true;
}

bool parseStep(const std::string& text, double& seconds) {
    return parseSeconds(text, seconds, [](double value) { return value > 0.0 && value <= 10.0; });
}

bool parseWarmup(const std::string& text, double& seconds) {
    return parseSeconds(text, seconds,
                        [](double value) { return value >= 0.0 && value <= LaunchOptions::LONGEST_WARMUP_SECONDS; });
}

// "F6,F7" → {6, 7}: function keys F1 to F12.
bool parseFunctionKeys(const std::string& text, std::vector<int>& keys) {
    size_t start = 0;
    // With <= a trailing comma still gets a last round: for "F6," start reaches 3, the text's
    // size, and the empty name found there is refused. An empty text fails the same way.
    while (start <= text.size()) {
        // The last name has no comma after it; min turns find's npos into the text's end. For
        // "F6,F7" the ends are 2 and 5, and start then becomes 6, which stops the loop.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, comma - start);
        long number = 0;
        // The length is tested first, so name[0] and the digits after it exist. F0 is refused by
        // parsePositive, F13 by the upper limit.
        if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f') || !parsePositive(name.substr(1), number) ||
            number > 12) {
            return false;
        }
        // Keys are appended, so a second --press adds to the first one's keys.
        keys.push_back(static_cast<int>(number));
        start = comma + 1;
    }
    return !keys.empty();
}

// "800x600" or "800×600" (the multiplication sign in UTF-8).
bool parseSize(const std::string& text, int& width, int& height) {
    size_t split = text.find('x');
    size_t after = split + 1;
    // The UTF-8 sign takes two bytes where x takes one: the height starts at index 4 in "800x600"
    // and at 5 in the other spelling. Without either sign, after is never used.
    if (split == std::string::npos) {
        split = text.find("\xC3\x97");
        after = split + 2;
    }
    if (split == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parsePositive(text.substr(0, split), w) || !parsePositive(text.substr(after), h)) return false;
    // Compared as long, before the narrowing to int, so a huge number cannot wrap into the
    // accepted range. Width and height are written together or not at all.
    if (w < LaunchOptions::SMALLEST_SIDE || h < LaunchOptions::SMALLEST_SIDE || w > LaunchOptions::LARGEST_SIDE ||
        h > LaunchOptions::LARGEST_SIDE) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Every option, and whether it takes a value (which --name=value may give).
struct OptionName {
    const char* name;
    bool takesValue;
};
constexpr OptionName OPTIONS[] = {
    {.name = "--windowed", .takesValue = false},     {.name = "--fullscreen", .takesValue = false},
    {.name = "--size", .takesValue = true},          {.name = "--frames", .takesValue = true},
    {.name = "--screenshot", .takesValue = true},    {.name = "--viewpoint", .takesValue = true},
    {.name = "--step", .takesValue = true},          {.name = "--quality", .takesValue = true},
    {.name = "--report-camera", .takesValue = false}, {.name = "--trace", .takesValue = false},
    {.name = "--gl-debug", .takesValue = false},     {.name = "--report-resources", .takesValue = false},
    {.name = "--press", .takesValue = true},         {.name = "--benchmark", .takesValue = true},
    {.name = "--record", .takesValue = true},        {.name = "--data", .takesValue = true},
    {.name = "--flight", .takesValue = true},        {.name = "--warmup", .takesValue = true},
    {.name = "--benchmark-json", .takesValue = true}, {.name = "--quiet", .takesValue = false},
    {.name = "--vsync", .takesValue = false},        {.name = "--fps", .takesValue = true},
    {.name = "--offscreen", .takesValue = false},
    {.name = "--help", .takesValue = false},         {.name = "--version", .takesValue = false},
    {.name = "--list-options", .takesValue = false},
};

// The keys that fly the camera, before the function keys' table.
struct FlightKey {
    const char* name;
    const char* action;
};
constexpr FlightKey FLIGHT_KEYS[] = {
    {.name = "arrow keys", .action = "fly forward, back, left, right"},
    {.name = "mouse", .action = "look around (while the control panel is closed)"},
    {.name = "Page Up/Down", .action = "camera speed up / down"},
    {.name = "Enter", .action = "append the current camera pose to camera.dat"},
    {.name = "Delete", .action = "print the camera path position"},
};

// The containers a recording may name (the ones ffmpeg writes raw video into).
constexpr const char* VIDEO_EXTENSIONS[] = {".mp4", ".mkv", ".webm", ".mov", ".avi", ".m4v"};

const OptionName* findOption(const std::string& name) {
    for (const OptionName& option : OPTIONS) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Letters to change, add or drop to turn one word into the other.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option a misspelt one most likely meant, or empty when none is near:
// the first option it begins (a word cut short, three letters or more), else
// the nearest within FARTHEST changes; of equals, the first in the table.
std::string nearestOption(const std::string& word) {
    constexpr std::size_t FARTHEST = 3;
    constexpr std::size_t SHORTEST_START = 5;  // "--" and three letters
    std::string nearest;
    if (word.starts_with("--") && word.size() >= SHORTEST_START) {
        for (const OptionName& option : OPTIONS) {
            if (std::string_view(option.name).starts_with(word)) return option.name;
        }
    }
    std::size_t best = FARTHEST + 1;
    for (const OptionName& option : OPTIONS) {
        const std::size_t distance = editDistance(word, option.name);
        if (distance < best) {
            best = distance;
            nearest = option.name;
        }
    }
    return nearest;
}

bool isVideoFileName(const std::string& path) {
    const std::string extension = lowercaseExtension(path);
    return std::any_of(std::begin(VIDEO_EXTENSIONS), std::end(VIDEO_EXTENSIONS),
                       [&](const char* known) { return extension == known; });
}

std::string videoExtensions() {
    std::string list;
    for (const char* extension : VIDEO_EXTENSIONS) list += (list.empty() ? "" : ", ") + std::string(extension);
    return list;
}

// Starts from fresh defaults, so nothing read before the bad word reaches the caller.
LaunchOptions invalid(std::string why) {
    LaunchOptions options;
    options.action = LaunchOptions::Action::Invalid;
    options.error = std::move(why);
    return options;
}

}  // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& given) {
    // --name=value is --name value.
    std::vector<std::string> args;
    for (const std::string& arg : given) {
        const std::size_t equals = arg.find('=');
        if (!arg.starts_with("--") || equals == std::string::npos) {
            args.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(0, equals);
        const OptionName* option = findOption(name);
        if (option != nullptr && !option->takesValue) return invalid(name + " takes no value");
        if (option != nullptr && equals + 1 == arg.size()) return invalid(name + "= gives no value");
        args.push_back(name);
        if (option != nullptr) args.push_back(arg.substr(equals + 1));
    }
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.action = Action::Help;
            return options;
        }
        if (arg == "--version") {
            options.action = Action::Version;
            return options;
        }
        if (arg == "--list-options") {
            options.action = Action::ListOptions;
            return options;
        }
        if (arg == "--windowed") {
            options.fullscreen = false;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--size") {
            if (i + 1 >= args.size() || !parseSize(args[i + 1], options.width, options.height)) {
                return invalid("--size takes WIDTHxHEIGHT, each from " + std::to_string(SMALLEST_SIDE) + " to " +
                               std::to_string(LARGEST_SIDE) + ", for example 800x600" +
                               (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string()));
            }
            ++i;
        } else if (arg == "--frames") {
            if (i + 1 >= args.size()) {
                return invalid("--frames needs a number of frames");
            }
            if (!parsePositive(args[++i], options.frameLimit)) {
                return invalid("--frames takes a whole number above 0, not '" + args[i] + "'");
            }
        } else if (arg == "--viewpoint") {
            if (i + 1 >= args.size() || !parsePositive(args[i + 1], options.startViewpoint)) {
                if (i + 1 >= args.size() || args[i + 1] != "0") {
                    return invalid("--viewpoint takes the number of a viewpoint of camera.dat");
                }
                options.startViewpoint = 0;
            }
            ++i;
        } else if (arg == "--report-camera") {
            options.reportCamera = true;
        } else if (arg == "--step") {
            if (i + 1 >= args.size() || !parseStep(args[i + 1], options.fixedStep)) {
                return invalid("--step takes the seconds per frame, above 0 and at most 10");
            }
            ++i;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--gl-debug") {
            options.glDebug = true;
        } else if (arg == "--report-resources") {
            options.reportResources = true;
        } else if (arg == "--quality") {
            QualitySettings settings;
            if (i + 1 >= args.size() || !QualitySettings::byName(args[i + 1], settings)) {
                return invalid("--quality takes low, medium or high");
            }
            options.quality = args[++i];
        } else if (arg == "--press") {
            if (i + 1 >= args.size() || !parseFunctionKeys(args[i + 1], options.pressedKeys)) {
                return invalid("--press takes function keys separated by commas, for example F6,F7");
            }
            ++i;
        } else if (arg == "--benchmark") {
            options.benchmark = true;
            // The CSV file is optional: the next word is taken when it is no option.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') options.benchmarkCsv = args[++i];
        } else if (arg == "--record") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return invalid("--record needs a video file name, for example flight.mp4");
            }
            if (!isVideoFileName(args[i + 1])) {
                return invalid("--record writes a video whose name ends in " + videoExtensions() + ", not '" +
                               args[i + 1] + "'");
            }
            options.recordPath = args[++i];
        } else if (arg == "--data") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return invalid("--data needs the folder that holds Data and camera.dat");
            }
            options.dataFolder = args[++i];
        } else if (arg == "--flight" || arg == "--benchmark-json") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return invalid(arg + " needs a file name");
            (arg == "--flight" ? options.flightPath : options.benchmarkJson) = args[++i];
        } else if (arg == "--warmup") {
            if (i + 1 >= args.size() || !parseWarmup(args[i + 1], options.warmupSeconds)) {
                return invalid("--warmup takes the seconds drawn before the benchmark counts, from 0 to " +
                               std::to_string(LaunchOptions::LONGEST_WARMUP_SECONDS));
            }
            ++i;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--vsync") {
            options.vsync = true;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--fps") {
            if (i + 1 >= args.size() || !parsePositive(args[i + 1], options.fpsCap) ||
                options.fpsCap > HIGHEST_FPS_CAP) {
                return invalid("--fps takes the most frames a second, from 1 to " + std::to_string(HIGHEST_FPS_CAP));
            }
            ++i;
        } else if (arg == "--screenshot") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                return invalid("--screenshot needs a file name");
            }
            if (!isPictureFileName(args[i + 1])) {
                return invalid("--screenshot writes .png, .jpg or .jpeg (JPEG) files, not '" + args[i + 1] + "'");
            }
            options.screenshotPath = args[++i];
        } else {
            const std::string nearest = arg.starts_with("-") ? nearestOption(arg) : "";
            return invalid("unknown option '" + arg + "'" + (nearest.empty() ? "" : " (did you mean " + nearest + "?)"));
        }
    }
    if (!options.screenshotPath.empty() && options.frameLimit == 0) {
        return invalid("--screenshot goes with --frames N: it saves the last of the N frames");
    }
    if (!options.benchmark) {
        for (const auto& [named, name] : {std::pair{!options.benchmarkJson.empty(), "--benchmark-json"},
                                          std::pair{options.warmupSeconds >= 0.0, "--warmup"},
                                          std::pair{options.quiet, "--quiet"}}) {
            if (named) return invalid(std::string(name) + " goes with --benchmark");
        }
    }
    if (options.offscreen && options.vsync) return invalid("--vsync waits for a display, which --offscreen has not");
    if (!options.flightPath.empty() && !options.benchmark && options.recordPath.empty()) {
        return invalid("--flight goes with --benchmark or --record: it names the flight they play");
    }
    if ((options.benchmark || !options.recordPath.empty()) && options.fixedStep == 0.0) options.fixedStep = BENCHMARK_STEP;
    return options;
}

void printUsage(std::ostream& out) {
    out << "usage: moatlight [--windowed | --fullscreen] [--size WxH] [--frames N] [--screenshot FILE.png|.jpg] [--viewpoint N] [--step SECONDS] [--quality low|medium|high] [--report-camera] [--trace] [--gl-debug] [--report-resources] [--press KEYS] [--benchmark [FILE.csv]] [--benchmark-json FILE] [--warmup SECONDS] [--flight FILE] [--quiet] [--record FILE.mp4] [--vsync] [--fps N] [--offscreen] [--data DIR] [--help] [--version]\n"
           "  --windowed   open a window instead of going fullscreen (F11 switches at run time)\n"
           "  --fullscreen go fullscreen (the default)\n"
           "  --size WIDTHxHEIGHT\n"
           "               the window's size, or the screen mode asked for fullscreen\n"
           "               (default 1280x1024; 800x600 and 800\xC3\x97" "600 both work)\n"
           "  --frames N   end by itself after N frames (exit code 0)\n"
           "  --screenshot FILE.png|FILE.jpg\n"
           "               save the last of the --frames N frames as PNG (or JPEG for .jpg)\n"
           "  --viewpoint N\n"
           "               start the opening flight at viewpoint N of camera.dat\n"
           "  --step SECONDS\n"
           "               advance the demo by this much per frame instead of by the clock,\n"
           "               from 0, so that the same options give the same frames on every run\n"
           "  --quality low|medium|high\n"
           "               detail against speed: high (the default) is the full demo; low makes\n"
           "               it move on a software renderer (smaller shadow map, water and scene\n"
           "               images, no anisotropic filtering or anti-aliasing, work spread\n"
           "               over frames)\n"
           "  --report-camera\n"
           "               print the camera's position and angles when the demo ends\n"
           "  --trace      print when a character starts dancing and when the block moves\n"
           "  --gl-debug   open a debug GL context, show GL errors as they happen and count\n"
           "               them at the end (\"GL debug: N errors\")\n"
           "  --report-resources\n"
           "               print resident memory and the GL objects alive after the first\n"
           "               frames, every 100 frames and at the end: a long run must not grow\n"
           "  --press KEYS press function keys once before the first frame, for example F6,F7\n"
           "  --benchmark [FILE.csv]\n"
           "               timedemo: play the opening flight at a fixed step (1/30 s unless\n"
           "               --step says otherwise), drawing every frame, then print frame-time\n"
           "               figures and the GPU time of each pass; FILE.csv gets one row per frame.\n"
           "               It flies the demo's own flight (not the viewpoints Enter added),\n"
           "               after a warm-up of 5 frames that are not counted\n"
           "  --benchmark-json FILE\n"
           "               also write the benchmark's setting, figures and pass means as JSON\n"
           "  --warmup SECONDS\n"
           "               warm up the benchmark for this long instead (0: no warm-up)\n"
           "  --flight FILE\n"
           "               the viewpoints a benchmark or a recording flies, in camera.dat's form\n"
           "  --quiet      print only the benchmark's summary on standard output\n"
           "  --record FILE.mp4\n"
           "               a video of the opening flight at a fixed step (1/30 s unless --step),\n"
           "               every frame encoded by ffmpeg into .mp4, .mkv, .webm, .mov, .avi or\n"
           "               .m4v; the demo ends with the flight\n"
           "  --vsync      wait for the display's refresh at each frame (the default is uncapped)\n"
           "  --fps N      draw at most N frames a second\n"
           "  --offscreen  no window and no display needed (no X server): the frames are\n"
           "               drawn into an image of the --size given, for --frames with\n"
           "               --screenshot, --benchmark and --record; no keys, no panel\n"
           "  --data DIR   read Data and camera.dat from DIR (also MOATLIGHT_DATA=DIR); by\n"
           "               default the working folder when it holds Data, else the folder\n"
           "               beside the program, else the installed data folder\n"
           "  --help       show this text\n"
           "  --version    show the version\n"
           "  --list-options\n"
           "               print every option, a line each, and whether it takes a value\n"
           "Without options the demo runs fullscreen until Escape is pressed.\n";
    printKeys(out);
}

void printOptionTable(std::ostream& out) {
    for (const OptionName& option : OPTIONS) out << option.name << (option.takesValue ? " value" : " flag") << "\n";
}

void printKeys(std::ostream& out) {
    const auto row = [&out](const std::string& key, std::string action) {
        // The README's wording, without its code marks.
        action.erase(std::remove(action.begin(), action.end(), '`'), action.end());
        out << "  " << key << std::string(key.size() < 13 ? 13 - key.size() : 1, ' ') << action << "\n";
    };
    out << "Keys:\n";
    for (const FlightKey& key : FLIGHT_KEYS) row(key.name, key.action);
    for (const DebugKey& key : debugKeys()) row(key.name, key.action);
    row("Escape", "quit");
}
