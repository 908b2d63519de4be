// The whole scene flow, clicked through by pointer on the real binary, headless.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the game binary as a child process, asks it to dump its state at chosen frames, and checks
// the scene and a few globals in each dump. The test builds the frame list from its table of
// expected scenes, and runBinary turns the output into JSON keyed by frame. The checks then read
// only that map and the exit status.
struct BinaryRun {
    // Stays -1 when the pipe can't be opened or the child dies by a signal.
    int status = -1;
    std::map<long, nlohmann::json> dumps;  // by frame
};

BinaryRun runBinary(const std::string& args) {
    BinaryRun r;
    // Stderr joins stdout, so a stray warning or even a blank line fails the test as "not a dump".
    const std::string cmd = std::string(OT_BINARY_DIR) + "/overtake " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        // With exceptions off, bad text gives a discarded value, and the remaining lines are still
        // read.
        auto j = nlohmann::json::parse(l, nullptr, false);
        if (j.is_discarded()) {
            ADD_FAILURE() << "not a dump: " << l;
            continue;
        }
        r.dumps[j["frame"].get<long>()] = j;
    }
    return r;
}

}  // namespace

TEST(SceneFlow, IntroMenuRaceGameOverOptionsCreditsAndQuitByPointer) {
    // Frames sampled between the clicks of the script, and the scene expected there.
    const std::map<long, std::string> expected{
        {80, "TelaPlay"},       {95, "PlayCarComum"},    {2690, "TelaGameOver"}, {2710, "TelaPlay"},
        {2745, "TelaOptions"},  {2760, "TelaPlay"},      {2780, "TelaCreditos"}, {2800, "TelaPlay"},
        {2820, "TelaGameOver"}, {2900, "past the quit"},
    };
    std::string frames;
    for (auto& [f, s] : expected) frames += (frames.empty() ? "" : ",") + std::to_string(f);
    const BinaryRun r = runBinary(
        "--headless --dt 0.1 --frames 3000 --input " OT_SOURCE_DIR "/tests/screens/data/flow.txt --dump " + frames);
    EXPECT_EQ(r.status, 0);
    for (auto& [f, scene] : expected) {
        if (f == 2900) {
            // 2900 is below the 3000-frame limit, so a missing dump means the run ended early.
            EXPECT_EQ(r.dumps.count(f), 0u) << "the run went on after QUIT";
            continue;
        }
        ASSERT_EQ(r.dumps.count(f), 1u) << "no dump of frame " << f;
        EXPECT_EQ(r.dumps.at(f)["scene"], scene) << "frame " << f;
    }
    if (r.dumps.count(2690)) {
        // The race was lost and the results arrived; the menu's exit came later.
        EXPECT_FALSE(r.dumps.at(2690)["globals"]["sairGame"].template get<bool>());
        EXPECT_GE(r.dumps.at(2690)["globals"]["fase"].get<int>(), 2);
    }
    if (r.dumps.count(2760)) {
        EXPECT_FALSE(r.dumps.at(2760)["globals"]["Kmh"].get<bool>()) << "mph was chosen";
    }
    if (r.dumps.count(2820)) {
        // False at 2690 and true here: this tells the two TelaGameOver visits apart.
        EXPECT_TRUE(r.dumps.at(2820)["globals"]["sairGame"].template get<bool>());
    }
}
