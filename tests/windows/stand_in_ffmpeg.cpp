// Stands in for ffmpeg.exe in the Wine tests (Debian has no Windows ffmpeg):
// takes the raw frames from its standard input as ffmpeg would and writes,
// into the file named last, what it got: "rgba WxH BYTES".
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::string size = "?";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "-s") size = argv[i + 1];
    }
    _setmode(_fileno(stdin), _O_BINARY);
    char block[1 << 16];
    unsigned long long bytes = 0;
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) bytes += got;
    std::FILE* out = std::fopen(argv[argc - 1], "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "rgba %s %llu\n", size.c_str(), bytes);
    return std::fclose(out) == 0 ? 0 : 1;
}
