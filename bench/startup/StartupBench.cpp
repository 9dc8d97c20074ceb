// Start-up of the real game: milliseconds from exec to the first presented frame of the complete
// start menu (the engine logs "engine: first frame presented" right after presenting it; headless,
// that frame is drawn and kept, no picture file is written), cold (a new data folder, and the game's
// binary, library and pictures dropped from the page cache) and warm (the same again at once); the
// peak resident memory on the start menu; and the peak after a visit to every mode (headless through
// the driver, in the window with clicks).
// Median of 5 runs each. Usage: bench_startup [runs]
#include "BenchProcess.h"

namespace {

const char* kFirstFrame = "engine: first frame presented";

struct Sample {
    double firstMs = -1, peakMb = -1;
};

std::vector<std::string> argvFor(const std::string& data, bool headless) {
    std::vector<std::string> a = {ZOLT_BIN};
    if (headless) a.push_back("--headless");
    for (const char* s : {"--data-dir"}) a.push_back(s);
    a.push_back(data);
    a.push_back("--res-dir");
    a.push_back(ZOLT_RES_DIR);
    a.push_back("--lang");
    a.push_back("en");
    return a;
}

Sample startOnce(const std::string& data, bool headless, bool cold, const std::string& display) {
    if (cold) {
        zb::evict(ZOLT_BIN);
        zb::evict(ZOLT_LIB);
        zb::evict(ZOLT_RES_DIR);
    }
    Sample s;
    zb::Child c;
    std::vector<std::string> env;
    if (!headless) env.push_back("DISPLAY=" + display);
    if (!c.start(argvFor(data, headless), env)) return s;
    s.firstMs = c.waitFor(kFirstFrame);
    // Memory on the start menu once the launch preloads have landed.
    zb::sleepMs(700);
    c.drain();
    s.peakMb = zb::peakMb(c.pid);
    if (headless) c.send("quit\n");
    zb::sleepMs(headless ? 200 : 0);
    c.stop();
    return s;
}

// Headless: the start menu, then every mode in turn (its guide tapped through, back to the menu);
// the number of modes whose button was found and pressed.
double everyModePeak(const std::string& data, int* entered) {
    zb::Child c;
    if (!c.start(argvFor(data, true))) return -1;
    if (c.waitFor(kFirstFrame) < 0) return -1;
    std::string guide = "frames 80\ntap 360 60\nframes 50\ntap 360 60\nframes 50\ntap 360 60\nframes 50\n";
    std::string script = "frames 10\n";
    for (const char* m : {"btn_m44", "btn_m44s", "btn_m55"})
        script += std::string("tap-name btn_mclassic\nframes 30\ntap-name ") + m + "\n" + guide + "key 6\nframes 60\n";
    for (const char* m : {"btn_mmerge", "btn_mline", "btn_mlineup", "btn_mpop", "btn_mtetris"})
        script += std::string("tap-name ") + m + "\n" + guide + "key 6\nframes 60\n";
    script += "get the_end_of_the_visit\n";
    c.send(script);
    c.waitAnswer("the_end_of_the_visit");
    double peak = zb::peakMb(c.pid);
    *entered = 0;
    for (const char* m : {"btn_m44", "btn_m44s", "btn_m55", "btn_mmerge", "btn_mline", "btn_mlineup", "btn_mpop",
                          "btn_mtetris"})
        if (c.outText.find(std::string("{\"name\":\"") + m + "\",\"found\":true") != std::string::npos) ++*entered;
    c.send("quit\n");
    zb::sleepMs(200);
    c.stop();
    return peak;
}

// In the window: the same visit with clicks (the mode buttons' places on the start menu and on
// the classic menu), the guide tapped through, Escape back to the start menu. -1 when the clicks
// could not be sent.
double windowEveryModePeak(const zb::Xvfb& x, const std::string& data) {
    zb::Child c;
    if (!c.start(argvFor(data, false), {"DISPLAY=" + x.display})) return -1;
    if (c.waitFor(kFirstFrame) < 0) return -1;
    struct Press {
        bool classic;  // through the classic menu
        double x, y;
    };
    const Press modes[] = {{true, 160, 830}, {true, 360, 830}, {true, 560, 830}, {false, 360, 704},
                           {false, 360, 578}, {false, 360, 452}, {false, 360, 326}, {false, 360, 200}};
    bool ok = true;
    for (const Press& m : modes) {
        if (m.classic) {
            ok = ok && zb::clickDesign(x.display, 360, 830);
            zb::sleepMs(600);
        }
        ok = ok && zb::clickDesign(x.display, m.x, m.y);
        zb::sleepMs(1400);
        for (int i = 0; i < 3 && ok; ++i) {
            ok = zb::clickDesign(x.display, 360, 60);
            zb::sleepMs(850);
        }
        ok = ok && zb::keyInWindow(x.display, "Escape");
        zb::sleepMs(1000);
        c.drain();
    }
    double peak = ok ? zb::peakMb(c.pid) : -1;
    c.stop();
    return peak;
}

void report(const char* what, const std::vector<Sample>& v) {
    std::vector<double> first, peak;
    for (const Sample& s : v) {
        first.push_back(s.firstMs);
        peak.push_back(s.peakMb);
    }
    std::printf("%-28s first frame %7.1f ms (median of %zu; min %.1f, max %.1f)   peak %5.1f MB\n", what,
                zb::median(first), v.size(), *std::min_element(first.begin(), first.end()),
                *std::max_element(first.begin(), first.end()), zb::median(peak));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    zb::Xvfb x;
    bool window = x.start();
    if (!window) std::printf("no Xvfb: window figures skipped\n");
    for (int mode = 0; mode < (window ? 2 : 1); ++mode) {
        bool headless = mode == 0;
        std::vector<Sample> cold, warm;
        for (int i = 0; i < runs; ++i) {
            std::string data = zb::tempDir("zolt-bench-start");
            cold.push_back(startOnce(data, headless, true, x.display));
            warm.push_back(startOnce(data, headless, false, x.display));
            zb::removeTree(data);
        }
        report(headless ? "headless, cold" : "window (Xvfb), cold", cold);
        report(headless ? "headless, warm" : "window (Xvfb), warm", warm);
    }
    std::vector<double> peaks;
    int fewest = 8;
    for (int i = 0; i < runs; ++i) {
        std::string data = zb::tempDir("zolt-bench-modes");
        int entered = 0;
        peaks.push_back(everyModePeak(data, &entered));
        fewest = std::min(fewest, entered);
        zb::removeTree(data);
    }
    std::printf("%-28s peak %5.1f MB (median of %zu; every run entered at least %d of the 8 modes)\n",
                "headless, after every mode", zb::median(peaks), peaks.size(), fewest);
    if (window) {
        std::vector<double> wpeaks;
        for (int i = 0; i < runs; ++i) {
            std::string data = zb::tempDir("zolt-bench-modes");
            wpeaks.push_back(windowEveryModePeak(x, data));
            zb::removeTree(data);
        }
        if (*std::min_element(wpeaks.begin(), wpeaks.end()) < 0)
            std::printf("%-28s not measured (xdotool could not click)\n", "window, after every mode");
        else
            std::printf("%-28s peak %5.1f MB (median of %zu)\n", "window, after every mode", zb::median(wpeaks),
                        wpeaks.size());
    }
    return 0;
}
