#pragma once
// The scenario tests' side of files and the real executable: reading back what
// a run wrote, and running the game as a user would.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

#ifdef POSEWAY_EXECUTABLE  // known only to the tests that run the executable
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs the real executable with `args` (shell words), its standard output and
// error apart, kept in `stem`.out and `stem`.err.
inline RunResult RunExecutable(const std::string& args, const std::filesystem::path& stem) {
    std::string out = stem.string() + ".out", err = stem.string() + ".err";
    std::string cmd = std::string(POSEWAY_EXECUTABLE) + " " + args + " >" + out + " 2>" + err;
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

// Runs the real executable with `args`; returns what it printed (both streams) and sets its exit status.
inline std::string RunPoseway(const std::string& args, int& status) {
    std::string cmd = std::string(POSEWAY_EXECUTABLE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    status = p ? WEXITSTATUS(pclose(p)) : -1;
    return out;
}
#endif
