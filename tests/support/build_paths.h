#pragma once
// Where this build put the korvana program and its network helper, and the source folder it was built from. They live
// in one generated source, so that no other test object names a folder and a clone elsewhere
// reuses them from the compiler cache.

namespace korvana::test {

const char* builtProgram();
const char* builtNetHelper();
const char* sourceFolder();

}  // namespace korvana::test
