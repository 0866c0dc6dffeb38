// Reads what the X server shows, for the end-to-end tests: the demo draws into
// its window, and this grabs the screen the way a user would see it.
//   screen_probe grab FILE.png        the whole screen of $DISPLAY as PNG
//   screen_probe dark FILE.png        fraction of nearly black pixels
//   screen_probe differ A.png B.png X Y W H
//                                     fraction of the pixels of the rectangle
//                                     (from the top left) that differ by more
//                                     than 8 of 255 in a channel
//   screen_probe size FILE.png        "WIDTHxHEIGHT"
//   screen_probe steps FILE.png       pixels whose brightness jumps by more than
//                                     48 (of 255) to the next pixel right or below:
//                                     hard edges, which anti-aliasing softens
//   screen_probe mean FILE.png [X Y W H]
//                                     mean red, green and blue (0-255) of the
//                                     picture or of the rectangle
//   screen_probe dots FILE.png X Y W H
//                                     fraction of the rectangle's pixels that
//                                     stand out as single bright dots: brighter
//                                     than the median of their 5 x 5 neighbours
//                                     by more than 60 (of 255), the way glints
//                                     that alias look
//   screen_probe near FILE.png R G B TOLERANCE
//                                     fraction of the pixels within TOLERANCE
//                                     (of 255) of the colour in every channel
//   screen_probe bright FILE.png LUMA [X Y W H]
//                                     fraction of the pixels of the picture or
//                                     of the rectangle at LUMA (0-255) or
//                                     brighter; 255 is full white, clipped
//   screen_probe silent-clipboard-manager
//                                     owns the clipboard manager's selection
//                                     and never answers, as a hung manager;
//                                     prints "owned" once it does, runs until killed
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int grab(const char* path) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    const int width = attributes.width, height = attributes.height;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (stbi_write_png(path, width, height, 3, rgb.data(), width * 3) == 0) {
        std::fprintf(stderr, "screen_probe: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

bool load(const char* path, Picture& picture) {
    int channels = 0;
    picture.pixels.reset(stbi_load(path, &picture.width, &picture.height, &channels, 3));
    if (!picture.pixels) std::fprintf(stderr, "screen_probe: cannot read %s\n", path);
    return static_cast<bool>(picture.pixels);
}

// Prints the fraction of the picture's pixels (RGB, 0-255) that `counts`
// holds for, to `digits` places.
template <typename Test>
int printShare(const char* path, int digits, Test counts) {
    Picture p;
    if (!load(path, p)) return 1;
    const size_t count = static_cast<size_t>(p.width) * p.height;
    size_t matching = 0;
    for (size_t i = 0; i < count; ++i) matching += counts(p.pixels.get() + i * 3) ? 1 : 0;
    std::printf("%.*f\n", digits, static_cast<double>(matching) / static_cast<double>(count));
    return 0;
}

int dark(const char* path) {
    return printShare(path, 4, [](const unsigned char* px) { return px[0] + px[1] + px[2] < 3 * 24; });
}

int differ(const char* a, const char* b, int x0, int y0, int w, int h) {
    Picture p, q;
    if (!load(a, p) || !load(b, q)) return 1;
    if (p.width != q.width || p.height != q.height || x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > p.width ||
        y0 + h > p.height) {
        std::fprintf(stderr, "screen_probe: sizes %dx%d and %dx%d or the rectangle do not fit\n", p.width, p.height,
                     q.width, q.height);
        return 2;
    }
    size_t differing = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p.pixels.get()[at + c] - q.pixels.get()[at + c]) > 8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    std::printf("%.4f\n", static_cast<double>(differing) / (static_cast<double>(w) * h));
    return 0;
}

// The rectangle X0 Y0 W H of the picture, or the whole picture when W is 0;
// false, with a message, when it does not fit.
bool fitRectangle(const Picture& p, int& x0, int& y0, int& w, int& h) {
    if (w == 0) {
        w = p.width;
        h = p.height;
    }
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > p.width || y0 + h > p.height) {
        std::fprintf(stderr, "screen_probe: the rectangle is outside the %dx%d picture\n", p.width, p.height);
        return false;
    }
    return true;
}

int mean(const char* path, int x0, int y0, int w, int h) {
    Picture p;
    if (!load(path, p)) return 1;
    if (!fitRectangle(p, x0, y0, w, h)) return 2;
    const size_t count = static_cast<size_t>(w) * h;
    double sum[3] = {0, 0, 0};
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            for (int c = 0; c < 3; ++c) sum[c] += p.pixels.get()[(static_cast<size_t>(y) * p.width + x) * 3 + c];
        }
    }
    const double n = static_cast<double>(count);
    std::printf("%.1f %.1f %.1f\n", sum[0] / n, sum[1] / n, sum[2] / n);
    return 0;
}

int steps(const char* path) {
    Picture p;
    if (!load(path, p)) return 1;
    auto luma = [&](int x, int y) {
        const unsigned char* px = p.pixels.get() + (static_cast<size_t>(y) * p.width + x) * 3;
        return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
    };
    long hard = 0;
    for (int y = 0; y + 1 < p.height; ++y) {
        for (int x = 0; x + 1 < p.width; ++x) {
            const double here = luma(x, y);
            if (std::abs(here - luma(x + 1, y)) > 48.0 || std::abs(here - luma(x, y + 1)) > 48.0) ++hard;
        }
    }
    std::printf("%ld\n", hard);
    return 0;
}

double luma(const Picture& p, int x, int y) {
    const unsigned char* px = p.pixels.get() + (static_cast<size_t>(y) * p.width + x) * 3;
    return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
}

int dots(const char* path, int x0, int y0, int w, int h) {
    Picture p;
    if (!load(path, p)) return 1;
    if (x0 < 2 || y0 < 2 || w <= 0 || h <= 0 || x0 + w + 2 > p.width || y0 + h + 2 > p.height) {
        std::fprintf(stderr, "screen_probe: the rectangle and its 2-pixel margin are outside the %dx%d picture\n",
                     p.width, p.height);
        return 2;
    }
    long bright = 0;
    std::vector<double> around(25);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            for (int i = 0; i < 25; ++i) around[i] = luma(p, x + i % 5 - 2, y + i / 5 - 2);
            std::nth_element(around.begin(), around.begin() + 12, around.end());
            if (luma(p, x, y) > around[12] + 60.0) ++bright;
        }
    }
    std::printf("%.5f\n", static_cast<double>(bright) / (static_cast<double>(w) * h));
    return 0;
}

int bright(const char* path, double least, int x0, int y0, int w, int h) {
    Picture p;
    if (!load(path, p)) return 1;
    if (!fitRectangle(p, x0, y0, w, h)) return 2;
    long count = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) count += luma(p, x, y) >= least - 0.001 ? 1 : 0;
    }
    std::printf("%.5f\n", static_cast<double>(count) / (static_cast<double>(w) * h));
    return 0;
}

int near(const char* path, const int colour[3], int tolerance) {
    return printShare(path, 5, [&](const unsigned char* px) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(px[c] - colour[c]) > tolerance) return false;
        }
        return true;
    });
}

int size(const char* path) {
    Picture p;
    if (!load(path, p)) return 1;
    std::printf("%dx%d\n", p.width, p.height);
    return 0;
}

int silentClipboardManager() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False), window, CurrentTime);
    XSync(display, False);
    std::printf("owned\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);  // read, never answered
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "silent-clipboard-manager") == 0) return silentClipboardManager();
    if (argc == 3 && std::strcmp(argv[1], "grab") == 0) return grab(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "dark") == 0) return dark(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "size") == 0) return size(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "steps") == 0) return steps(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "mean") == 0) return mean(argv[2], 0, 0, 0, 0);
    if (argc == 7 && std::strcmp(argv[1], "mean") == 0) {
        return mean(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    }
    if (argc == 7 && std::strcmp(argv[1], "dots") == 0) {
        return dots(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    }
    if (argc == 7 && std::strcmp(argv[1], "near") == 0) {
        const int colour[3] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
        return near(argv[2], colour, std::atoi(argv[6]));
    }
    if (argc == 4 && std::strcmp(argv[1], "bright") == 0) return bright(argv[2], std::atof(argv[3]), 0, 0, 0, 0);
    if (argc == 8 && std::strcmp(argv[1], "bright") == 0) {
        return bright(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                      std::atoi(argv[7]));
    }
    if (argc == 8 && std::strcmp(argv[1], "differ") == 0) {
        return differ(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    }
    std::fprintf(stderr, "usage: screen_probe grab FILE.png | dark FILE.png | size FILE.png | steps FILE.png | mean FILE.png [X Y W H] | differ A.png B.png X Y W H | dots FILE.png X Y W H | near FILE.png R G B TOLERANCE | bright FILE.png LUMA [X Y W H]\n");
    return 2;
}
