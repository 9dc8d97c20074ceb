// The automation driver: reads commands one per line and executes each before reading the next,
// answering queries with one JSON object per line on standard output.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

namespace ze {

class Node;

class Driver {
public:
    Driver(std::istream& in, std::ostream& out);
    // Runs until `quit` or end of input; returns the exit code.
    int run();
    // Executes one command line; false after `quit`.
    bool execute(const std::string& line);

    // The node tree as JSON (also used by `tree` and `get`).
    static std::string nodeToJson(Node* node, bool recursive);
    // The kind of a node as the driver reports it ("Sprite", "Button", "Label", ... "Node").
    static std::string typeName(Node* node);
    // Front-most node named `name` in the running scene and the director's overlay (last in
    // drawing order); with visibleOnly, only nodes visible together with all their ancestors.
    static Node* findFrontMost(const std::string& name, bool visibleOnly);

    // Called at `quit` before settings are flushed (the game's pending saves). The engine's
    // shutdown hooks run as well.
    static void setQuitHook(std::function<void()> fn);

private:
    struct Command;
    struct Commands;  // the table of command handlers (Driver.cpp)

    void answer(const std::string& json);
    void error(const std::string& message);
    void frames(long n);
    void touch(int kind, float x, float y);

    std::istream& m_in;
    std::ostream& m_out;
};

}  // namespace ze
