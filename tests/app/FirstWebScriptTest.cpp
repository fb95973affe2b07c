// The whole program with the script that walks the spider onto level 1's first
// build spot and waits there: the trace shows the web at work (progress reports
// for the caught prey, starting once the web is built and has caught it) and the
// completed cocoon of that same prey.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

TEST(FirstWebScript, TraceShowsACatchSpunIntoACocoon) {
    const std::string cmd =
        std::string("cd '") + WS_SOURCE_DIR + "' && '" + WS_BINARY_DIR +
        "/webspinner' --headless --level 1 --script tests/fixtures/first_web.txt"
        " --until 20 --trace - </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::set<int64_t> spun;
    double firstReport = -1;
    int64_t completed = -1;
    double completedAt = -1;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t end = out.find('\n', pos);
        const auto j = nlohmann::json::parse(out.substr(pos, end - pos), nullptr, false);
        pos = end == std::string::npos ? out.size() : end + 1;
        if (j.is_discarded() || !j.contains("event")) continue;
        if (j["event"] == "OnCocoonProgress" && completed < 0) {
            spun.insert(j["id"].get<int64_t>());
            if (firstReport < 0) firstReport = j["t"].get<double>();
            EXPECT_LT(j["percent"].get<double>(), 1.0);
        }
        if (j["event"] == "OnCocoonCompleted" && completed < 0) {
            completed = j["cocoon"].get<int64_t>();
            completedAt = j["t"].get<double>();
        }
    }
    // The spider arrives at about 2.8 s; the web stands 3 s later.
    EXPECT_GT(firstReport, 5.5);
    ASSERT_EQ(spun.size(), 1u);
    ASSERT_GE(completed, 0);
    EXPECT_EQ(completed, *spun.begin());
    EXPECT_NEAR(completedAt - firstReport, 10.0, 0.1);  // workSpeed 1
}

}  // namespace
