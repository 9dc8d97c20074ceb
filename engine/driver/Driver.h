// The automation driver: reads commands one per line and executes each before reading the next,
// answering queries with one JSON object per line on standard output.
#pragma once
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

private:
    std::istream& m_in;
    std::ostream& m_out;
};

}  // namespace ze
