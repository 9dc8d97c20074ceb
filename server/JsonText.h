// The way zolt-server opens its JSON files (the boards file, the apps file): the whole file read
// with a size cap, then parsed as one JSON object, each failure as a message naming the cause.
#ifndef ZOLT_JSON_TEXT_H
#define ZOLT_JSON_TEXT_H

#include <stddef.h>

#include <string>

#include <rapidjson/document.h>

// Reads the file at `path` into *text. False with *error = "<path>: <cause>" when it cannot be
// opened or read or is longer than maxLen bytes; a file that does not exist also sets *missing
// (when given) so that a caller may treat it as empty.
bool JT_ReadFile(const std::string& path, long maxLen, std::string* text, std::string* error,
                 bool* missing = nullptr);

// Parses len bytes of text into *doc. False with *error (the byte offset and cause of a syntax
// error, or that the top level is not an object) unless the text is one JSON object.
bool JT_ParseObject(const char* text, size_t len, rapidjson::Document* doc, std::string* error);

#endif
