#pragma once
// A --json document read back by Python's json module, as a script reads it.
#include <string>
#include <vector>

namespace korvana::test {

struct Reading {
    bool parsed = false;
    std::string problem;
    std::vector<std::string> values;
};

// Parses the document (one line of strict UTF-8 with no raw control character, else not parsed)
// and gives each expression over it (d is the document): strings as their bytes, lone surrogates
// turned back into the bytes they stand for; other values as JSON with sorted keys.
Reading readDocument(const std::string& document, const std::vector<std::string>& expressions);

}  // namespace korvana::test
