// ws_soak: a long headless run that prints the resident memory and the scene's
// object count as game time goes by, then the memory growth per hour.
//
//   ws_soak [--hours H] [--every MINUTES] [--warmup MINUTES] [GAME OPTIONS...]
//
// The game options are webspinner's (default: --level 1 --bot, which plays level
// 1, then 2, then 1 ... as it wins them). Growth is the slope of a least-squares
// line through the samples after the warm-up, in MB per hour of game time; the
// run fails (exit 1) when it reaches --max-growth (default 1 MB an hour).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"
#include "engine/core/AssetError.h"
#include "engine/core/Scene.h"

namespace {

double residentMB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

struct Sample {
    double hours, mb;
    size_t objects;
};

}  // namespace

int main(int argc, char** argv) {
    double hours = 10, everyMin = 30, warmupMin = 60, maxGrowth = 1.0;
    std::vector<std::string> game = {argv[0], "--headless"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--hours" && hasValue)
            hours = std::stod(argv[++i]);
        else if (a == "--every" && hasValue)
            everyMin = std::stod(argv[++i]);
        else if (a == "--warmup" && hasValue)
            warmupMin = std::stod(argv[++i]);
        else if (a == "--max-growth" && hasValue)
            maxGrowth = std::stod(argv[++i]);
        else
            game.push_back(a);
    }
    if (game.size() == 2) game.insert(game.end(), {"--level", "1", "--bot"});
    std::vector<char*> gameArgv;
    for (auto& s : game) gameArgv.push_back(s.data());

    try {
        app::AppOptions options = app::parseOptions(int(gameArgv.size()), gameArgv.data());
        options.headless = true;
        app::Session session(options, argv[0]);
        eng::Engine& engine = session.engine();
        session.start();
        const auto wallStart = std::chrono::steady_clock::now();
        std::vector<Sample> samples;
        std::printf("%8s %10s %8s %5s %5s\n", "game h", "RSS MB", "objects", "level", "wins");
        for (double t = 0;; t += everyMin * 60) {
            engine.runUntil(t, 1.0f / 60.0f);
            eng::Scene* scene = engine.scene();
            const Sample s{t / 3600, residentMB(), scene ? scene->objectCount() : 0};
            samples.push_back(s);
            std::printf("%8.2f %10.2f %8zu %5d %5d\n", s.hours, s.mb, s.objects,
                        scene ? scene->buildIndex() : -1, session.wins());
            std::fflush(stdout);
            if (t >= hours * 3600) break;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // Least squares over the samples after the warm-up.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        size_t minObj = SIZE_MAX, maxObj = 0;
        for (const Sample& s : samples) {
            if (s.hours * 60 < warmupMin) continue;
            n += 1, sx += s.hours, sy += s.mb, sxx += s.hours * s.hours, sxy += s.hours * s.mb;
            minObj = std::min(minObj, s.objects);
            maxObj = std::max(maxObj, s.objects);
        }
        const double growth = n >= 2 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
        std::printf("%.2f h of game time in %.1f s (%.0fx real time), %d levels won\n", hours, wall,
                    hours * 3600 / wall, session.wins());
        std::printf(
            "resident memory %.2f MB at the start, %.2f MB at the end; after %.0f min: %+.3f MB an "
            "hour\n",
            samples.front().mb, samples.back().mb, warmupMin, growth);
        std::printf("objects after %.0f min: %zu to %zu\n", warmupMin, n > 0 ? minObj : 0, maxObj);
        return growth < maxGrowth ? 0 : 1;
    } catch (const app::UsageError& e) {
        std::cerr << "ws_soak: " << e.what() << "\n";
        return 2;
    } catch (const eng::AssetError& e) {
        std::cerr << "ws_soak: " << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "ws_soak: " << e.what() << "\n";
        return 1;
    }
}
