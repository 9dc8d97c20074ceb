// End to end: a fresh data folder, the start menu with 300 gold, a 4x4 game swiped to its end by
// the test, the game-over screen with score and reward, and the new balance back home. The test
// talks to `zolt --headless` through pipes, one command at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A running `zolt --headless` reading commands from a pipe and answering on another.
class Zolt {
public:
    bool start(const std::string& dataDir, const std::string& lang) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int err = open((dataDir + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            close(in[1]);
            close(out[0]);
            execl(ZOLT_BIN, ZOLT_BIN, "--headless", "--data-dir", dataDir.c_str(), "--res-dir", ZOLT_RES_DIR,
                  "--lang", lang.c_str(), "--seed", "11", (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_to = fdopen(in[1], "w");
        m_from = fdopen(out[0], "r");
        return m_pid > 0 && m_to && m_from;
    }
    ~Zolt() {
        if (m_to) fclose(m_to);
        if (m_from) fclose(m_from);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A command without an answer.
    void send(const std::string& cmd) {
        fprintf(m_to, "%s\n", cmd.c_str());
        fflush(m_to);
    }
    // A command and its one-line answer.
    rapidjson::Document ask(const std::string& cmd) {
        send(cmd);
        char buf[65536];
        rapidjson::Document d;
        if (!fgets(buf, sizeof buf, m_from)) {
            d.SetObject();
            return d;
        }
        d.Parse(buf);
        if (d.HasParseError()) d.SetObject();
        return d;
    }
    std::string text(const std::string& name) {
        rapidjson::Document d = ask("get " + name);
        if (!d.HasMember("found") || !d["found"].GetBool() || !d["text"].IsString()) return "";
        return d["text"].GetString();
    }
    bool visible(const std::string& name) {
        rapidjson::Document d = ask("get " + name);
        return d.HasMember("visible") && d["visible"].GetBool();
    }
    int quit() {
        send("quit");
        fclose(m_to);
        m_to = nullptr;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

}  // namespace

TEST(E2eShell, FreshPlayerPlaysA4x4GameToItsEndAndBanksTheReward) {
    char tmpl[] = "/tmp/zolt-e2e-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string data = dir + "/data";

    Zolt z;
    ASSERT_TRUE(z.start(data, "en"));
    z.send("wait 0.5");
    EXPECT_EQ(z.text("txt_gold_num"), "300") << "a new player starts with 300 gold";

    ASSERT_TRUE(z.ask("tap-name btn_mclassic")["found"].GetBool());
    ASSERT_TRUE(z.visible("pl_menu2"));
    ASSERT_TRUE(z.ask("tap-name btn_m44")["found"].GetBool());
    z.send("wait 1.5");
    // A first visit opens the guide: tap through its pages.
    for (int i = 0; i < 5 && z.visible("guide_ui"); ++i) {
        z.send("tap 360 640");
        z.send("wait 0.5");
    }
    ASSERT_FALSE(z.visible("guide_ui"));

    // Swipe until the board is dead and the game-over screen has come. Mostly down and left keeps
    // the big tiles in a corner, so a game usually passes 1000 points; a game that pays nothing is
    // followed by another through the restart button, so the reward path is always taken.
    std::mt19937 rng(5);
    const char* swipes[] = {"swipe 360 560 360 300", "swipe 520 450 200 450", "swipe 200 450 520 450",
                            "swipe 360 300 360 560"};
    const unsigned weights[] = {45, 40, 12, 3};
    int banked = 0, score = 0, reward = 0;
    for (int game = 0; game < 6 && reward == 0; ++game) {
        if (game > 0) {
            ASSERT_TRUE(z.ask("tap-name btn_restart")["found"].GetBool());
            z.send("wait 1.5");
        }
        bool over = false;
        for (int round = 0; round < 300 && !over; ++round) {
            for (int i = 0; i < 20; ++i) {
                unsigned r = rng() % 100, k = 0;
                while (r >= weights[k]) r -= weights[k++];
                z.send(swipes[k]);
                z.send("wait 0.12");
            }
            // A dead board hands over to the game-over screen two seconds later, through a fade.
            over = z.ask("get over_layer")["found"].GetBool();
        }
        ASSERT_TRUE(over) << "the board never died";
        z.send("wait 3.5");

        std::string scoreText = z.text("txt_score_num");
        ASSERT_FALSE(scoreText.empty());
        score = std::atoi(scoreText.c_str());
        EXPECT_GT(score, 0);
        reward = score / 1000;
        std::printf("game %d: final score %d, reward %d gold\n", game + 1, score, reward);
        EXPECT_EQ(z.text("txt_reward_gold"), "Reward " + std::to_string(reward) + " Gold");
        EXPECT_TRUE(z.visible("txt_reward_gold"));
        EXPECT_EQ(z.text("txt_score"), "Score  ");
        banked += reward;
    }
    EXPECT_GT(reward, 0) << "no game in six paid gold";
    z.send("screenshot " + dir + "/over.png");

    ASSERT_TRUE(z.ask("tap-name btn_gohome")["found"].GetBool());
    z.send("wait 1.5");
    EXPECT_EQ(z.text("txt_gold_num"), std::to_string(300 + banked));

    rapidjson::Document settings = z.ask("settings");
    ASSERT_TRUE(settings.IsObject());
    ASSERT_TRUE(settings.HasMember("User_Gold"));
    EXPECT_EQ(settings["User_Gold"].GetInt(), 300 + banked);
    ASSERT_TRUE(settings.HasMember("highScoreLabel4"));
    EXPECT_GE(settings["highScoreLabel4"].GetInt(), score) << "the best score is at least the last one";
    EXPECT_EQ(settings["model4"].GetInt(), 1) << "the classic boards were the first mode opened";
    EXPECT_EQ(z.quit(), 0);

    std::string analytics = readFile(data + "/analytics.jsonl");
    EXPECT_NE(analytics.find("\"event\":\"model4\""), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("\"event\":\"overtimes\""), std::string::npos);
    if (!::testing::Test::HasFailure()) (void)std::system(("rm -rf '" + dir + "'").c_str());
    else std::fprintf(stderr, "kept %s\n", dir.c_str());
}
