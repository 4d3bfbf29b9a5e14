// korvana-net: the requests and signature checks of korvana and korvana-window, in a process
// of their own.
#include "platform/net/net_helper.h"

int main(int argc, char** argv) { return korvana::runNetHelper(argc, argv); }
