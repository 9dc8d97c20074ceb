// zolt-server's configuration file reader.
#include "ConfigFile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

// Large enough for any sensible configuration; a bigger file is a mistake (a database given
// as --config, say), refused before it is read whole.
const long kMaxConfigLen = 1L << 20;

// Carriage return counts as white space, so files with CRLF line ends parse the same. A string of
// nothing but white space becomes empty.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Appends to text, which must come in empty because the size limit is checked against its whole
// length.
bool ReadFile(const std::string& path, std::string* text, std::string* error)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read the configuration file " + path + ": " + strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
        text->append(buf, n);
        // Checked after each 64 KiB block, so an oversized file stops early. Exactly 1 MiB still
        // passes.
        if (static_cast<long>(text->size()) > kMaxConfigLen) {
            fclose(f);
            *error = "the configuration file " + path + " is larger than 1 MiB";
            return false;
        }
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        *error = "cannot read the configuration file " + path + ": read error";
        return false;
    }
    return true;
}

}  // namespace

// The usage text doubles as the table of options: a line whose first word starts with -- adds one,
// mapped to whether it takes a value. "  --port N  text" gives port true, and "  --quiet  text"
// gives quiet false. The spacing of the usage text therefore matters to the parser.
std::map<std::string, bool> CF_OptionsFromUsage(const char* usage)
{
    std::map<std::string, bool> options;
    const char* p = usage;
    while (p && *p) {
        const char* eol = strchr(p, '\n');
        std::string line(p, eol ? static_cast<size_t>(eol - p) : strlen(p));
        p = eol ? eol + 1 : nullptr;
        size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, 2, "--") != 0)
            continue;
        size_t end = line.find(' ', at);
        std::string name = line.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        // One space then a word is the value's name; two spaces start the description.
        bool takesValue = end != std::string::npos && end + 1 < line.size() && line[end + 1] != ' ';
        // help and config make sense only on the command line, so a file that sets them gets the
        // unknown option error.
        if (!name.empty() && name != "help" && name != "config")
            options[name] = takesValue;
    }
    return options;
}

// Translates the file into command-line words, so "port = 80" becomes "--port" and "80". The words
// are handed over only when every line is valid.
bool CF_ParseConfig(const std::string& text, const std::string& name, const std::map<std::string, bool>& options,
                    std::vector<std::string>* words, std::string* error)
{
    std::vector<std::string> out;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? text.size() : eol + 1;
        ++lineNo;
        std::string where = name + ":" + std::to_string(lineNo) + ": ";
        if (line.find('\0') != std::string::npos) {
            *error = where + "a NUL byte (not a text file?)";
            return false;
        }
        // A comment runs from a `#` at the start or after white space, so that values such as
        // "a#b" stay whole.
        for (size_t i = 0; i < line.size(); ++i) {
            // The cut comes before quotes are looked at, so a # after white space ends the line
            // inside quotes too.
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        }
        line = Trim(line);
        if (line.empty())
            continue;
        // Splits at the first equals sign, so "a = b=c" gives the value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *error = where + "expected `key = value`, not '" + line + "'";
            return false;
        }
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        // Quotes keep leading and trailing blanks that Trim would remove. The size test stops a
        // lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        auto opt = options.find(key);
        if (opt == options.end()) {
            std::string hint = key.compare(0, 2, "--") == 0 ? " (write keys without the dashes)" : "";
            *error = where + "unknown option '" + key + "'" + hint;
            return false;
        }
        if (!opt->second) {
            // A switch that is off adds no word at all, since leaving it out is how the command
            // line says off.
            if (value == "true" || value == "yes" || value == "on" || value == "1") {
                out.push_back("--" + key);
            } else if (!(value == "false" || value == "no" || value == "off" || value == "0")) {
                *error = where + key + " is a switch: true or false, not '" + value + "'";
                return false;
            }
            continue;
        }
        if (value.empty()) {
            *error = where + key + " needs a value";
            return false;
        }
        out.push_back("--" + key);
        out.push_back(value);
    }
    *words = std::move(out);
    return true;
}

// Without --config, argc, argv and storage stay as they are. Otherwise the new argv is the program
// name, the file's words and then the remaining arguments, so a parser in which the last value
// wins lets the command line override the file.
bool CF_ApplyConfigFile(int* argc, char*** argv, const char* usage, SConfigArgs* storage, std::string* error)
{
    std::string path;
    bool given = false;
    std::vector<std::string> rest;
    for (int i = 1; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (a == "--config" || a.compare(0, 9, "--config=") == 0) {
            if (given) {
                *error = "--config given twice";
                return false;
            }
            given = true;
            if (a == "--config") {
                if (i + 1 >= *argc) {
                    *error = "--config needs a file";
                    return false;
                }
                // Skips the file name as well, so it does not end up in rest.
                path = (*argv)[++i];
            } else {
                path = a.substr(9);
            }
            if (path.empty()) {
                *error = "--config needs a file";
                return false;
            }
            continue;
        }
        rest.push_back(a);
    }
    if (!given)
        return true;
    std::string text;
    if (!ReadFile(path, &text, error))
        return false;
    std::vector<std::string> words;
    if (!CF_ParseConfig(text, path, CF_OptionsFromUsage(usage), &words, error))
        return false;
    storage->words.clear();
    storage->words.push_back((*argv)[0]);
    storage->words.insert(storage->words.end(), words.begin(), words.end());
    storage->words.insert(storage->words.end(), rest.begin(), rest.end());
    storage->argv.clear();
    // The pointers are taken only once words is complete, because adding more strings could move
    // them. They point into storage, which must outlive every use of the new argv and not be
    // changed meanwhile.
    for (std::string& w : storage->words)
        storage->argv.push_back(&w[0]);
    // Ends the array with a null as the standard argv does; argc is taken from words, so it is not
    // counted.
    storage->argv.push_back(nullptr);
    *argc = static_cast<int>(storage->words.size());
    *argv = storage->argv.data();
    return true;
}
