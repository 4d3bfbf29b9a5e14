#pragma once
// The network helper program's work (its main only calls this): with no argument it answers
// requests read from its standard input, on one connection cache, until that input ends;
// with "--verify SYSTEM-STORE CERTIFICATES" it judges the signed program that is its standard
// input. Answers go to its standard output, a socket of the program that started it.
namespace korvana {

int runNetHelper(int argc, char** argv);

}  // namespace korvana
