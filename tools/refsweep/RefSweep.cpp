// ws_refsweep: runs each level with its designer references emptied, one at a
// time and then all at once, and checks that the game survives every run: it
// plays the game time asked for and exits 0 (or refuses the level with an asset
// error naming the file), it never crashes or hangs, and every missing reference
// the frame loop catches is reported both as a warning and as a trace line.
//
// A designer reference is a field of kind object, component or template
// reference (or a list of them) that a level's scene file or one of the
// templates it uses sets. Emptying writes null (an empty list for a list) into a
// copy of the assets folder; the game runs on that copy with --assets.
//
//   ws_refsweep [--webspinner PATH] [--assets DIR] [--level N]... [--seconds S]
//               [--sample K] [--jobs J] [--timeout S] [--keep] [-- GAME ARGS...]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Finds the places in a level's JSON where a reference is set and runs the game as a child process
// on doctored asset copies. SiteFinder walks the scene file and then its templates, using the
// registry's field types to tell references from plain values. main turns the sites into Run
// records; prepare writes a run's assets and start forks the game on them. main then polls for
// finished children, and judge reads the wait status, trace and stderr that a run left in its own
// folder. A Run is therefore filled in stages: its plan first, then folder, process and outcome.
struct Options {
    std::string webspinner;
    std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
    std::vector<int> levels;
    double seconds = 600;
    size_t sample = 0;  // 0: every reference
    int jobs = 1;
    double timeout = 0;  // wall seconds per run; 0: from --seconds
    bool keep = false;
    std::vector<std::string> gameArgs;
};

// One reference that a file sets.
struct Site {
    std::string file;  // relative to the assets folder
    // JSON pointer to the field inside that file, such as /objects/3/components/1/ followed by the
    // field name. For a template it starts at /components or /children, since the template's root
    // is the object itself.
    std::string pointer;
    std::string what;  // "Type.field"
};

// Lives in main's vector for the whole sweep; the live map points into that vector while the child
// runs.
struct Run {
    int level = 0;
    std::vector<Site> emptied;
    std::string label;
    fs::path dir;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point start;
    // outcome
    bool timedOut = false;
    // Raw status from waitpid, to be read with WIFEXITED, WEXITSTATUS and the like; it is not the
    // exit code itself.
    int status = 0;
    double wall = 0;
    size_t traced = 0, warned = 0;
    std::string firstError;
    // Stays false until judge finds a reason to pass the run, so an early return there counts as a
    // failure.
    bool ok = false;
};

// Matches by prefix, so a type name that carries more text after the kind still counts, both alone
// and behind "list of ".
bool isReferenceKind(const std::string& kind) {
    for (const char* k : {"object reference", "component reference", "template reference"})
        if (kind.rfind(k, 0) == 0 || kind.rfind(std::string("list of ") + k, 0) == 0) return true;
    return false;
}

json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error(p.string() + ": cannot read");
    return json::parse(in);
}

class SiteFinder {
public:
    SiteFinder(const eng::ComponentRegistry& r, fs::path assets)
        : registry_(r), assets_(std::move(assets)) {}

    // Every reference of the scene file and of the templates it uses, templates
    // named by templates included.
    std::vector<Site> level(int n) {
        // One finder serves several levels, so results start afresh. Clearing seen_ matters as
        // much: a template shared by levels 1 and 2 has to be listed again for level 2.
        sites_.clear();
        seen_.clear();
        const std::string scene = "scene" + std::to_string(n) + ".json";
        const json j = readJson(assets_ / scene);
        if (j.contains("objects") && j["objects"].is_array())
            for (size_t i = 0; i < j["objects"].size(); ++i)
                object(scene, j["objects"][i], "/objects/" + std::to_string(i));
        // Works through the templates breadth first. object() may queue more names while the loop
        // runs, and seen_ lets each name in once, so templates that name each other still end.
        while (!queue_.empty()) {
            const std::string name = queue_.front();
            queue_.pop_front();
            const std::string file = "templates/" + name + ".json";
            // A name without a file under templates/ adds no sites and is no error here.
            if (fs::exists(assets_ / file)) object(file, readJson(assets_ / file), "");
        }
        return sites_;
    }

private:
    // Queues a name the first time it is met. Ten objects made from one template thus give that
    // template's references once, because emptying the template's file affects all ten.
    void useTemplate(const json& v) {
        if (v.is_string() && seen_.insert(v.get<std::string>()).second)
            queue_.push_back(v.get<std::string>());
    }

    // Walks one object, its components and its children recursively; ptr grows with each step so
    // that it leads back to the same node when prepare parses the file again.
    void object(const std::string& file, const json& o, const std::string& ptr) {
        if (!o.is_object()) return;
        if (auto t = o.find("template"); t != o.end()) useTemplate(*t);
        if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
            for (size_t i = 0; i < cs->size(); ++i)
                component(file, (*cs)[i], ptr + "/components/" + std::to_string(i));
        if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
            for (size_t i = 0; i < ch->size(); ++i)
                object(file, (*ch)[i], ptr + "/children/" + std::to_string(i));
    }

    void component(const std::string& file, const json& c, const std::string& ptr) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return;
        const eng::TypeInfo* t = registry_.find(c["type"].get<std::string>());
        // Without a registered type there are no field descriptions, so nothing tells which of the
        // values are references.
        if (!t) return;
        for (const eng::FieldInfo& f : t->fields) {
            auto v = c.find(f.name);
            if (v == c.end() || !isReferenceKind(f.typeName)) continue;
            // Searches anywhere in the name, which covers both the single reference and the list.
            // The named templates are followed because their own references belong to the level
            // too.
            if (f.typeName.find("template reference") != std::string::npos) {
                if (v->is_array())
                    for (const json& e : *v) useTemplate(e);
                else
                    useTemplate(*v);
            }
            // Already empty: a run with this site emptied would play the unchanged level.
            if (v->is_null() || (v->is_array() && v->empty())) continue;
            sites_.push_back({file, ptr + "/" + f.name, t->name + "." + f.name});
        }
    }

    const eng::ComponentRegistry& registry_;
    fs::path assets_;
    std::vector<Site> sites_;
    std::set<std::string> seen_;
    std::deque<std::string> queue_;
};

// Counts matching lines, not matches: two hits on one line add one. A file that can't be opened
// gives 0.
size_t countLines(const fs::path& p, const std::string& needle) {
    std::ifstream in(p);
    std::string l;
    size_t n = 0;
    while (std::getline(in, l))
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

std::string firstLine(const fs::path& p, const std::string& needle) {
    std::ifstream in(p);
    std::string l;
    while (std::getline(in, l))
        if (l.find(needle) != std::string::npos) return l;
    return {};
}

// A copy of the assets with the run's references emptied.
void prepare(const Options& opt, Run& run) {
    fs::create_directories(run.dir);
    fs::copy(opt.assets, run.dir / "assets", fs::copy_options::recursive);
    // Each file is parsed once and kept here until all its sites are emptied. In the run that
    // empties everything, many sites share a file, and rereading it for each would lose the
    // earlier edits.
    std::map<std::string, json> files;
    for (const Site& s : run.emptied) {
        auto [it, fresh] = files.try_emplace(s.file);
        if (fresh) it->second = readJson(run.dir / "assets" / s.file);
        json& v = it->second.at(json::json_pointer(s.pointer));
        // A list is emptied as a whole, whatever its length, and keeps its array type.
        v = v.is_array() ? json::array() : json(nullptr);
    }
    for (auto& [file, j] : files) std::ofstream(run.dir / "assets" / file) << j.dump(1) << "\n";
}

void start(const Options& opt, Run& run) {
    // Built before the fork, so the child has its own copy of the strings that argv will point
    // into.
    std::vector<std::string> args = {opt.webspinner, "--headless",
                                     "--level",      std::to_string(run.level),
                                     "--until",      std::to_string(opt.seconds),
                                     "--assets",     (run.dir / "assets").string(),
                                     "--trace",      (run.dir / "trace.jsonl").string()};
    args.insert(args.end(), opt.gameArgs.begin(), opt.gameArgs.end());
    run.start = std::chrono::steady_clock::now();
    std::cout.flush();  // or the child writes our buffered lines again
    std::fflush(stdout);
    run.pid = fork();
    if (run.pid == 0) {
        const std::string err = (run.dir / "stderr.txt").string();
        // The game's stdout is dropped so it doesn't mix with the report; stderr goes to the file
        // judge reads. _exit skips the exit handlers and stream flushing inherited from the
        // parent.
        if (!freopen("/dev/null", "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. judge accepts neither 126 nor 127, so such a run shows up
        // as a failure with that exit code.
        _exit(127);
    }
}

void judge(Run& run) {
    // The counts and the first error are taken before the verdict, so the report has them for hung
    // and crashed runs as well.
    run.traced = countLines(run.dir / "trace.jsonl", "\"missing\"");
    run.warned = countLines(run.dir / "stderr.txt", "that step was skipped");
    const std::string err = firstLine(run.dir / "stderr.txt", "webspinner: ");
    run.firstError = err;
    if (run.timedOut || !WIFEXITED(run.status)) return;
    const int code = WEXITSTATUS(run.status);
    if (code == 0) {
        // Trace and warnings must agree in number: 3 and 3 pass, as do 0 and 0, while 3 and 2
        // fail.
        run.ok = run.traced == run.warned;
    } else if (code == 3) {
        // Refused at load: fine when the message names a file of the run.
        for (const Site& s : run.emptied)
            if (countLines(run.dir / "stderr.txt", s.file) > 0) run.ok = true;
    }
}

std::string outcome(const Run& r) {
    // Tested first because a run killed for its timeout also ended by a signal and would otherwise
    // read as a crash.
    if (r.timedOut) return "HANG (killed)";
    if (WIFSIGNALED(r.status)) return std::string("CRASH (") + strsignal(WTERMSIG(r.status)) + ")";
    const int code = WEXITSTATUS(r.status);
    if (code == 3) return "refused at load";
    return "exit " + std::to_string(code);
}

int usage(const std::string& why) {
    std::cerr
        << "ws_refsweep: " << why
        << "\nusage: ws_refsweep [--webspinner PATH] [--assets DIR] [--level N]... [--seconds S]\n"
           "                   [--sample K] [--jobs J] [--timeout S] [--keep] [-- GAME ARGS...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    opt.webspinner = (fs::path(argv[0]).parent_path() / "webspinner").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own i on, so the value isn't taken for the next option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--") {
                opt.gameArgs.assign(argv + i + 1, argv + argc);
                break;
            } else if (a == "--webspinner")
                opt.webspinner = value();
            else if (a == "--assets")
                opt.assets = value();
            else if (a == "--level")
                opt.levels.push_back(std::stoi(value()));
            else if (a == "--seconds")
                opt.seconds = std::stod(value());
            else if (a == "--sample")
                opt.sample = std::stoul(value());
            else if (a == "--jobs")
                opt.jobs = std::max(1, std::stoi(value()));
            else if (a == "--timeout")
                opt.timeout = std::stod(value());
            else if (a == "--keep")
                opt.keep = true;
            else
                return usage("unknown option " + a);
        } catch (const std::invalid_argument& e) {
            // Covers a missing value as well as text that stoi, stoul or stod can't read as a
            // number.
            return usage(e.what());
        } catch (const std::out_of_range&) {
            return usage("value out of range: " + a);
        }
    }
    if (opt.levels.empty()) opt.levels = {1, 2};
    // Headless runs go at well over 100x: a run that takes longer is hung.
    if (opt.timeout <= 0) opt.timeout = std::max(60.0, opt.seconds / 5);

    eng::ComponentRegistry registry;
    eng::registerEngineTypes(registry);
    game::registerGameTypes(registry);
    SiteFinder finder(registry, opt.assets);

    // The process id keeps sweeps that run at the same time out of each other's folders.
    const fs::path work = fs::temp_directory_path() / ("ws-refsweep-" + std::to_string(getpid()));
    std::vector<Run> runs;
    for (int level : opt.levels) {
        std::vector<Site> sites;
        try {
            sites = finder.level(level);
        } catch (const std::exception& e) {
            std::cerr << "ws_refsweep: level " << level << ": " << e.what() << "\n";
            return 1;
        }
        std::cout << "level " << level << ": " << sites.size() << " designer references\n";
        std::vector<Site> chosen = sites;
        if (opt.sample > 0 && opt.sample < sites.size()) {
            // Evenly spread over the files, so every part of the level has a turn.
            chosen.clear();
            for (size_t k = 0; k < opt.sample; ++k)
                chosen.push_back(sites[k * sites.size() / opt.sample]);
        }
        auto add = [&](std::vector<Site> emptied, std::string label) {
            Run r;
            r.level = level;
            r.emptied = std::move(emptied);
            r.label = std::move(label);
            runs.push_back(std::move(r));
        };
        for (const Site& s : chosen) add({s}, s.file + " " + s.pointer + " (" + s.what + ")");
        // Takes the full list, not the chosen one: sampling cuts the single runs but never this
        // one.
        add(sites, "all " + std::to_string(sites.size()) + " emptied");
    }
    for (size_t i = 0; i < runs.size(); ++i) runs[i].dir = work / std::to_string(i);

    size_t next = 0, running = 0, done = 0, failed = 0;
    // The pointers stay valid because runs no longer grows from here on.
    std::map<pid_t, Run*> live;
    while (done < runs.size()) {
        while (running < size_t(opt.jobs) && next < runs.size()) {
            Run& r = runs[next++];
            // Assets are copied just before launch rather than for all runs up front, which limits
            // how many copies are on disk at a time.
            prepare(opt, r);
            start(opt, r);
            live[r.pid] = &r;
            ++running;
        }
        int status = 0;
        // WNOHANG returns at once when no child has ended, which leaves the loop free to look for
        // timeouts below.
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0 && live.count(pid)) {
            Run& r = *live[pid];
            live.erase(pid);
            --running;
            ++done;
            r.status = status;
            r.wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - r.start).count();
            judge(r);
            if (!r.ok) ++failed;
            std::cout << (r.ok ? "ok   " : "FAIL ") << "level " << r.level << "  " << r.label
                      << ": " << outcome(r) << ", " << r.traced << " missing reported, " << r.wall
                      << " s\n";
            if (!r.ok && !r.firstError.empty()) std::cout << "     " << r.firstError << "\n";
            if (!r.ok)
                std::cout << "     files kept in " << r.dir.string() << "\n";
            else if (!opt.keep)
                fs::remove_all(r.dir);
            std::cout.flush();
            // Goes straight back to refill the free slot and collect other finished children
            // before any sleep.
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto& [p, r] : live)
            if (!r->timedOut &&
                std::chrono::duration<double>(now - r->start).count() > opt.timeout) {
                // The mark makes sure the signal is sent once. The run stays in live until a later
                // waitpid collects it, and only then is it judged and counted as done.
                r->timedOut = true;
                kill(p, SIGKILL);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double wall = 0, slowest = 0;
    size_t missing = 0;
    for (const Run& r : runs) {
        // A sum over the runs, so with several jobs it can exceed the time the sweep itself took.
        wall += r.wall;
        slowest = std::max(slowest, r.wall);
        missing += r.traced;
    }
    std::cout << runs.size() << " runs of " << opt.seconds << " s game time, " << failed
              << " failed; " << missing << " missing references reported; " << wall
              << " s of runs, slowest " << slowest << " s\n";
    // After a failure the work folder stays, holding the failed runs' files; those of passed runs
    // are already gone unless --keep was given.
    if (failed == 0 && !opt.keep) fs::remove_all(work);
    return failed == 0 ? 0 : 1;
}
