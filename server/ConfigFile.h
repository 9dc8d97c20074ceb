// zolt-server's configuration file: `key = value` lines, one per option, the keys being the long
// option names without their dashes; read into command-line words placed before the real ones.
#ifndef ZOLT_CONFIG_FILE_H
#define ZOLT_CONFIG_FILE_H

#include <map>
#include <string>
#include <vector>

// The long options of a usage text ("  --name VALUE  text" or "  --flag  text" lines), each with
// whether it takes a value. --help and --config are left out: a file cannot hold them.
std::map<std::string, bool> CF_OptionsFromUsage(const char* usage);

// Parses the text of a configuration file into words ("--port", "6600", "--quiet", ...). `#`
// starts a comment (a whole line, or after white space); a flag takes true/yes/on/1 or
// false/no/off/0; a value may be put in double quotes. False with "NAME:LINE: reason" on the
// first bad line.
bool CF_ParseConfig(const std::string& text, const std::string& name, const std::map<std::string, bool>& options,
                    std::vector<std::string>* words, std::string* error);

// The command line with --config FILE (or --config=FILE) replaced: the file's words first, then
// the remaining arguments, so that an option given on the command line wins over the file. The
// new argv points into `storage`, which must outlive it. Without --config nothing changes.
struct SConfigArgs {
    std::vector<std::string> words;
    std::vector<char*> argv;
};
bool CF_ApplyConfigFile(int* argc, char*** argv, const char* usage, SConfigArgs* storage, std::string* error);

#endif
