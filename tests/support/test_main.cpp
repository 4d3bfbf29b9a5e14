// The test programs' main: googletest's, once the network helper of this build is named (the
// test programs stand in folders of their own, where the requests would not find it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/build_paths.h"

int main(int argc, char** argv) {
    ::setenv("KORVANA_NET_HELPER", korvana::test::builtNetHelper(), 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
